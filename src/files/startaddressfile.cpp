#include "startaddressfile.h"

#include "core/ansi.h"
#include "core/failure.h"
#include "core/filelayer.h"

#include <QFileInfo>

namespace zarvo::startaddress {

std::optional<QByteArray> firstField(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    while (i < bytes.size() && bytes[i] == ' ')
        ++i;
    if (i < bytes.size() && bytes[i] == '"') {
        const qsizetype start = i + 1;
        qsizetype end = bytes.indexOf('"', start);
        if (end < 0) {
            // No closing quote anywhere: the field ends with its line.
            end = start;
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
                ++end;
        }
        return bytes.mid(start, end - start);
    }
    qsizetype end = i;
    while (end < bytes.size() && bytes[end] != ',' && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    return bytes.mid(i, end - i);
}

bool FileExists(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    return info.exists() && info.isFile() && !info.isHidden();
}

QString StartAddressFile::ReadStartAddress() const
{
    const auto field = firstField(m_disk.readAll(kFileName));
    if (!field)
        fail(ErrInputPastEnd);
    return ansi::decode(*field);
}

bool StartAddressFile::SaveStartAddress(const QString &address) const
{
    m_disk.replaceAtomically(kFileName, ansi::encode(address) + QByteArrayLiteral("\r\n"));
    const auto field = firstField(m_disk.readAll(kFileName));
    if (!field)
        fail(ErrInputPastEnd);
    return ansi::decode(*field) == address;
}

} // namespace zarvo::startaddress
