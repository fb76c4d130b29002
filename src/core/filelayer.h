#pragma once
// The one file layer: the program's folder, reading a file whole, replacing a file atomically.
// Reads and writes raise Failure with the error number of what went wrong. The program's owner
// makes one and hands it to everything that reads or writes a file or looks for one of the
// program's own; a test makes its own, with a folder of its own and the faults of a failing
// disk.

#include <QByteArray>
#include <QString>
#include <functional>

namespace zarvo::core {

class FileLayer
{
public:
    // programDirectory empty: the folder of the program file.
    explicit FileLayer(QString programDirectory = QString());
    FileLayer(const FileLayer &) = delete;
    FileLayer &operator=(const FileLayer &) = delete;

    // The folder that holds the program's own files, without a trailing separator.
    QString programDirectory() const;
    // A test's own program folder (empty: the program file's again).
    void setProgramDirectory(const QString &dir) { m_programDirectory = dir; }

    QByteArray readAll(const QString &path) const;

    // Reads the file piece by piece, handing each piece to take as it arrives; a read that
    // fails part-way raises its failure after the pieces before it were taken.
    void readPieces(const QString &path, const std::function<void(const char *data, qsizetype size)> &take) const;

    // Who may read a file written: as before (a new file as the process's mask gives it, a file
    // replaced keeps its mode), or only its owner (for what the user would not show others,
    // such as which sites may use the camera; a file that was open to others is no longer).
    enum class Access { AsBefore, OwnerOnly };

    // Writes to a temporary file beside the target, then renames it over the target, so that
    // a failed write leaves the previous content whole and no temporary file behind. A target
    // that is a symbolic link stays one: the file it leads to is replaced, beside that file.
    void replaceAtomically(const QString &path, const QByteArray &bytes, Access access = Access::AsBefore) const;

    // Test hook: asked before each read of a file with the number of bytes read so far; an
    // errno it returns fails that read, as a failing device would.
    void setReadFaultHook(std::function<int(qint64 offset)> hook) { m_readFault = std::move(hook); }

    // Test hook: runs once the new content is complete, right before it takes the old file's
    // place.
    void setBeforeRenameHook(std::function<void()> hook) { m_beforeRename = std::move(hook); }

private:
    QString m_programDirectory;
    std::function<int(qint64)> m_readFault;
    std::function<void()> m_beforeRename;
};

} // namespace zarvo::core
