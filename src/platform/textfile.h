#pragma once
// The one file layer: read a file whole, replace a file atomically. Both raise Failure with
// the error number of what went wrong.

#include <QByteArray>
#include <QString>
#include <functional>

namespace zarvo::textfile {

QByteArray readAll(const QString &path);

// Writes to a temporary file beside the target, then renames it over the target, so that a
// failed write leaves the previous content whole and no temporary file behind.
void replaceAtomically(const QString &path, const QByteArray &bytes);

// Test hook: runs once the new content is complete, right before it takes the old file's place.
void setBeforeRenameHook(std::function<void()> hook);

} // namespace zarvo::textfile
