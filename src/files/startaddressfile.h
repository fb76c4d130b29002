#pragma once
// The start address file: one line, the address, CR LF; looked up in the current directory
// at every access.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zarvo::core {
class FileLayer;
}

namespace zarvo::startaddress {

inline const QString kFileName = QStringLiteral("StartSite.brw");

// The first field of the bytes: leading blanks skipped; a field that starts with a double
// quote runs to the next double quote, also across line ends (to the end of its line when no
// closing quote follows); otherwise up to the first comma, CR, LF or the end. Nothing when the
// bytes hold no field at all (zero bytes).
std::optional<QByteArray> firstField(const QByteArray &bytes);

// True for an ordinary, non-hidden file; every failure of the lookup gives false.
bool FileExists(const QString &name);

// The start address file, read and written through disk.
class StartAddressFile
{
public:
    explicit StartAddressFile(const core::FileLayer &disk)
        : m_disk(disk)
    {
    }

    // Reads the first field of the start address file; fails with the error number (62 for a
    // file without any field).
    QString ReadStartAddress() const;

    // Writes address + CR LF (replacing the file atomically), reads the first field back and
    // says whether it equals the address. Fails with the error number of the failing step.
    bool SaveStartAddress(const QString &address) const;

private:
    const core::FileLayer &m_disk;
};

} // namespace zarvo::startaddress
