#include "registry.h"

#include "ansi.h"
#include "appinfo.h"
#include "failure.h"
#include "textfile.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>

namespace zarvo::registry {
namespace {

// A value as the registry keeps it: texts in UTF-16LE, as Windows stores them.
struct Value
{
    DWORD type = REG_NONE;
    QByteArray data;
};

struct Key
{
    QHash<QString, Value> values; // by case-folded name; "" is the default value
};

// Keys by case-folded full path ("hkey_local_machine\software\...").
using Store = QHash<QString, Key>;

struct OpenKey
{
    QString path; // case-folded full path
    Key key;      // the key's values as the store held them when the key was opened
};

std::map<HKEY, OpenKey> &openKeys()
{
    static std::map<HKEY, OpenKey> keys;
    return keys;
}

HKEY nextHandle()
{
    static HKEY handle = 0x100;
    handle += 4;
    return handle;
}

struct Root
{
    HKEY handle;
    const char *name;
    const char *shortName;
};

constexpr Root kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
};

QString fold(const QString &text)
{
    return text.toCaseFolded();
}

QString rootPath(HKEY handle)
{
    for (const Root &r : kRoots)
        if (r.handle == handle)
            return fold(QString::fromLatin1(r.name));
    return {};
}

// A section's key path with its root spelled out in full, case-folded.
QString canonicalPath(const QString &sectionPath)
{
    const qsizetype slash = sectionPath.indexOf(QLatin1Char('\\'));
    const QString first = sectionPath.left(slash < 0 ? sectionPath.size() : slash);
    for (const Root &r : kRoots) {
        if (first.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0
            || first.compare(QLatin1String(r.shortName), Qt::CaseInsensitive) == 0)
            return fold(QString::fromLatin1(r.name) + (slash < 0 ? QString() : sectionPath.mid(slash)));
    }
    return {};
}

QByteArray utf16le(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString fromUtf16le(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return out;
}

QString decodeStoreText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return ansi::decode(bytes);
}

// Reads a quoted text starting at text[pos] == '"'; backslash escapes a backslash or a
// quote. Leaves pos behind the closing quote; false when there is none.
bool readQuoted(const QString &text, qsizetype &pos, QString &out)
{
    out.clear();
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size()
            && (text[i + 1] == QLatin1Char('\\') || text[i + 1] == QLatin1Char('"'))) {
            out.append(text[++i]);
        } else if (c == QLatin1Char('"')) {
            pos = i + 1;
            return true;
        } else {
            out.append(c);
        }
    }
    return false;
}

bool parseHexBytes(const QString &list, QByteArray &out)
{
    out.clear();
    const QString trimmed = list.trimmed();
    if (trimmed.isEmpty())
        return true;
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        bool ok = false;
        const QString digits = part.trimmed();
        const uint byte = digits.toUInt(&ok, 16);
        if (!ok || digits.size() > 2 || byte > 0xFF)
            return false;
        out.append(char(byte));
    }
    return true;
}

enum class DataKind { Invalid, Delete, Data };

DataKind parseData(const QString &spec, Value &value)
{
    const QString s = spec.trimmed();
    if (s == QLatin1String("-"))
        return DataKind::Delete;
    if (s.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        QString text;
        if (!readQuoted(s, pos, text) || !s.mid(pos).trimmed().isEmpty())
            return DataKind::Invalid;
        value.type = REG_SZ;
        value.data = utf16le(text + QChar(0)); // stored with its terminating zero
        return DataKind::Data;
    }
    if (s.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = s.mid(6).trimmed();
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8)
            return DataKind::Invalid;
        value.type = REG_DWORD;
        value.data = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            value.data[i] = char((number >> (8 * i)) & 0xFF);
        return DataKind::Data;
    }
    if (s.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        value.type = REG_BINARY;
        return parseHexBytes(s.mid(4), value.data) ? DataKind::Data : DataKind::Invalid;
    }
    if (s.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        const qsizetype close = s.indexOf(QLatin1String("):"));
        if (close < 0)
            return DataKind::Invalid;
        bool ok = false;
        const uint type = s.mid(4, close - 4).toUInt(&ok, 16);
        if (!ok)
            return DataKind::Invalid;
        value.type = type;
        return parseHexBytes(s.mid(close + 2), value.data) ? DataKind::Data : DataKind::Invalid;
    }
    return DataKind::Invalid;
}

// Joins the lines that a trailing backslash continues (long hex lists).
QStringList logicalLines(const QString &text)
{
    QStringList out;
    QString pending;
    bool continuing = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QString piece = continuing ? line.trimmed() : line;
        const QString right = piece.trimmed();
        continuing = !right.startsWith(QLatin1Char('[')) && right.endsWith(QLatin1Char('\\'));
        if (continuing) {
            piece = right;
            piece.chop(1);
        }
        pending += piece;
        if (!continuing) {
            out.append(pending);
            pending.clear();
        }
    }
    if (!pending.isEmpty())
        out.append(pending);
    return out;
}

void removeKeyTree(Store &store, const QString &path)
{
    const QString below = path + QLatin1Char('\\');
    for (auto it = store.begin(); it != store.end();) {
        if (it.key() == path || it.key().startsWith(below))
            it = store.erase(it);
        else
            ++it;
    }
}

// Lines the store cannot read are passed over; the rest of the file still counts.
Store parseStore(const QString &text)
{
    Store store;
    Key *current = nullptr;
    for (const QString &raw : logicalLines(text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            current = nullptr;
            if (!line.endsWith(QLatin1Char(']')))
                continue;
            const bool remove = line.startsWith(QLatin1String("[-"));
            const QString path = canonicalPath(line.mid(remove ? 2 : 1, line.size() - (remove ? 3 : 2)));
            if (path.isEmpty())
                continue;
            if (remove)
                removeKeyTree(store, path);
            else
                current = &store[path];
            continue;
        }
        if (!current)
            continue;
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            if (!readQuoted(line, pos, name))
                continue;
        } else {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='), pos);
        if (equals < 0 || !line.mid(pos, equals - pos).trimmed().isEmpty())
            continue;
        Value value;
        switch (parseData(line.mid(equals + 1), value)) {
        case DataKind::Invalid:
            break;
        case DataKind::Delete:
            current->values.remove(fold(name));
            break;
        case DataKind::Data:
            current->values.insert(fold(name), value);
            break;
        }
    }
    return store;
}

Store readStore()
{
    QByteArray bytes;
    const int failure = runToEnd([&] { bytes = textfile::readAll(storePath()); });
    if (failure != 0)
        return {}; // no store: no keys below the roots
    return parseStore(decodeStoreText(bytes));
}

bool keyExists(const Store &store, const QString &path)
{
    if (store.contains(path))
        return true;
    const QString below = path + QLatin1Char('\\');
    return std::any_of(store.keyBegin(), store.keyEnd(), [&](const QString &k) { return k.startsWith(below); });
}

// The data as the ANSI functions give it: texts converted to the ANSI code page.
QByteArray ansiData(const Value &value)
{
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
        return ansi::encode(fromUtf16le(value.data));
    default:
        return value.data;
    }
}

} // namespace

QString storePath()
{
    return appinfo::programDirectory() + QStringLiteral("/registry.reg");
}

LONG RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY *phkResult)
{
    Q_UNUSED(ulOptions);
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    QString base = rootPath(hKey);
    if (base.isEmpty()) {
        const auto it = openKeys().find(hKey);
        if (it == openKeys().end())
            return ERROR_INVALID_HANDLE;
        base = it->second.path;
    }
    if (samDesired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK))
        return ERROR_ACCESS_DENIED;
    const QString sub = lpSubKey ? ansi::decode(QByteArray(lpSubKey)) : QString();
    const QString path = sub.isEmpty() ? base : base + QLatin1Char('\\') + fold(sub);
    const Store store = readStore();
    if (path != base && !keyExists(store, path))
        return ERROR_FILE_NOT_FOUND;
    const HKEY handle = nextHandle();
    openKeys().emplace(handle, OpenKey{path, store.value(path)});
    *phkResult = handle;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType, unsigned char *lpData,
                      DWORD *lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    const auto it = openKeys().find(hKey);
    if (it == openKeys().end())
        return ERROR_INVALID_HANDLE;
    const QString name = lpValueName ? fold(ansi::decode(QByteArray(lpValueName))) : QString();
    const auto value = it->second.key.values.constFind(name);
    if (value == it->second.key.values.constEnd())
        return ERROR_FILE_NOT_FOUND;
    const QByteArray data = ansiData(*value);
    const auto size = static_cast<DWORD>(data.size());
    if (lpType)
        *lpType = value->type;
    if (!lpData) {
        if (lpcbData)
            *lpcbData = size;
        return ERROR_SUCCESS;
    }
    if (size > *lpcbData) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, data.constData(), data.size());
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    if (!rootPath(hKey).isEmpty())
        return ERROR_SUCCESS;
    return openKeys().erase(hKey) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int openKeyCount()
{
    return static_cast<int>(openKeys().size());
}

} // namespace zarvo::registry
