#pragma once
// The format of Windows registry export files ("REGEDIT4" and "Windows Registry Editor Version
// 5.00"), read into keys and values: pure functions over the file's bytes. Lines that cannot be
// read are passed over; the rest of the file still counts.

#include "registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zarvo::regfile {

// A value as the registry keeps it: texts in UTF-16LE with their terminating zero, as Windows
// stores them.
struct Value
{
    registry::DWORD type = registry::REG_NONE;
    QByteArray data;
};

// A key's values by case-folded name; "" is the key's default value.
using Values = QHash<QString, Value>;

// Keys by case-folded full path ("hkey_local_machine\software\..."), the root spelled out.
using Store = QHash<QString, Values>;

// Names of keys and values are compared in this form.
QString fold(const QString &text);

// The case-folded full name of a predefined root key; empty for any other handle.
QString rootPath(registry::HKEY handle);

// The file's keys and values. The text is UTF-16 or UTF-8 where it starts with a byte order
// mark, ANSI otherwise.
Store parse(const QByteArray &bytes);

// Whether the key at path is in the store, on its own or as the parent of a key there.
bool keyExists(const Store &store, const QString &path);

// The data as the ANSI functions give it: texts converted to the ANSI code page.
QByteArray ansiData(const Value &value);

} // namespace zarvo::regfile
