#pragma once
// Files a program keeps in its own directory, when that directory is not writable for the user
// (a system-wide installation under /usr). Such a file then lives in a per-user copy of the
// directory, as older programs in protected folders do on their home platform:
//
//   <data home>/zarvobrowser/VirtualStore/<absolute directory path>/<name>
//   e.g. ~/.local/share/zarvobrowser/VirtualStore/usr/lib/x86_64-linux-gnu/zarvobrowser/lesezch.brw
//
// Once the per-user copy exists it is read and written in place of the original. A run from a
// writable directory (the build tree) makes no copy, so its file stays beside the program.

#include <QByteArray>
#include <QString>

namespace zarvo::core {
class FileLayer;
}

namespace zarvo::peruser {

// Where the per-user copy of the file at path lives (whether or not it exists).
QString copyOf(const QString &path);

// The per-user copy when it exists, else path itself.
QString pathToRead(const QString &path);

// Replaces the file's content atomically (FileLayer::replaceAtomically) where it lives for this
// user: in the per-user copy when that exists, or when path's directory does not let this user
// create files; else at path. Failures reach the caller as the file layer raises them.
void replace(const core::FileLayer &disk, const QString &path, const QByteArray &bytes);

} // namespace zarvo::peruser
