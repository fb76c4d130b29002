#include "regfile.h"

#include "ansi.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace zarvo::regfile {

using namespace registry;

namespace {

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

Store parseText(const QString &text)
{
    Store store;
    Values *current = nullptr;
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
            current->remove(fold(name));
            break;
        case DataKind::Data:
            current->insert(fold(name), value);
            break;
        }
    }
    return store;
}

} // namespace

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

Store parse(const QByteArray &bytes)
{
    return parseText(decodeStoreText(bytes));
}

bool keyExists(const Store &store, const QString &path)
{
    if (store.contains(path))
        return true;
    const QString below = path + QLatin1Char('\\');
    return std::any_of(store.keyBegin(), store.keyEnd(), [&](const QString &k) { return k.startsWith(below); });
}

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

} // namespace zarvo::regfile
