#pragma once
// The one file layer: read a file whole, replace a file atomically. Both raise Failure with
// the error number of what went wrong.

#include <QByteArray>
#include <QString>
#include <functional>

namespace zarvo::textfile {

QByteArray readAll(const QString &path);

// Reads the file piece by piece, handing each piece to take as it arrives; a read that fails
// part-way raises its failure after the pieces before it were taken.
void readPieces(const QString &path, const std::function<void(const char *data, qsizetype size)> &take);

// Test hook: asked before each read of a file with the number of bytes read so far; an errno it
// returns fails that read, as a failing device would.
void setReadFaultHook(std::function<int(qint64 offset)> hook);

// Who may read a file written: as before (a new file as the process's mask gives it, a file
// replaced keeps its mode), or only its owner (for what the user would not show others, such as
// which sites may use the camera; a file that was open to others is no longer).
enum class Access { AsBefore, OwnerOnly };

// Writes to a temporary file beside the target, then renames it over the target, so that a
// failed write leaves the previous content whole and no temporary file behind. A target that
// is a symbolic link stays one: the file it leads to is replaced, beside that file.
void replaceAtomically(const QString &path, const QByteArray &bytes, Access access = Access::AsBefore);

// Test hook: runs once the new content is complete, right before it takes the old file's place.
void setBeforeRenameHook(std::function<void()> hook);

} // namespace zarvo::textfile
