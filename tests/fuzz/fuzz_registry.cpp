// The registry text store on any bytes, read through the query functions and through the about
// dialog's GetKeyValue with its value conversion. Every key and value named in the bytes is
// looked up, together with the two the launcher asks for:
// - the query functions answer as Windows does (sizes, ERROR_MORE_DATA, refused write rights);
// - GetKeyValue gives the value text the query data make, fails only for zero bytes, and
//   leaves no key open on any way out;
// - the general formatting gives back either its text or a number.

#include "fuzzcheck.h"
#include "info/frmAbout1.h"
#include "core/ansi.h"
#include "core/failure.h"
#include "core/filelayer.h"
#include "core/generalformat.h"
#include "core/launcher.h"
#include "core/registry.h"

#include <QApplication>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace zarvo;
using namespace zarvo::registry;

constexpr DWORD kBuffer = 1024; // as GetKeyValue asks
const QString kBefore = QStringLiteral("vorher");

struct Query
{
    HKEY root;
    QString key;
    QString value;
};

struct RootName
{
    const char *name;
    HKEY handle;
};

constexpr RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, {"HKCR", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER}, {"HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS}, {"HKU", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKCC", HKEY_CURRENT_CONFIG},
};

// The store in a program directory of its own, made once with the keys opened on it.
registry::Registry &store()
{
    static QTemporaryDir dir;
    static const core::FileLayer disk(dir.path());
    static registry::Registry registry(disk);
    return registry;
}

// The about dialog, made once: GetKeyValue is one of its members.
frmAbout1 &aboutDialog()
{
    static frmAbout1 *about = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_registry";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return new frmAbout1(*new forms::Runtime, store(), *new ProcessLauncher); // only its registry lookup runs
    }();
    return *about;
}

void writeStore(const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(store().storePath());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_RULE(fd >= 0, "the store file can be written");
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        FUZZ_RULE(n > 0, "the store file can be written");
        done += n;
    }
    ::close(fd);
}

// The keys and value names the bytes mention, as a reader of the file would pick them out.
QList<Query> queriesIn(const QByteArray &bytes)
{
    QList<Query> out = {
        {HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH")},
        {HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO")},
    };
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = ansi::decode(bytes);
    std::optional<Query> section;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        if (out.size() >= 10)
            break;
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section.reset();
            const QString path = line.mid(1, line.size() - 2);
            const qsizetype slash = path.indexOf(QLatin1Char('\\'));
            const QString first = path.left(slash < 0 ? path.size() : slash);
            for (const RootName &r : kRoots)
                if (first.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
                    section = Query{r.handle, slash < 0 ? QString() : path.mid(slash + 1), QString()};
            if (section)
                out.append(*section); // the default value
        } else if (section && line.startsWith(QLatin1Char('"'))) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), 1);
            if (close > 0)
                out.append(Query{section->root, section->key, line.mid(1, close - 1)});
        }
    }
    return out;
}

struct Answer
{
    LONG open = -1;
    LONG sized = -1;
    LONG read = -1;
    DWORD type = REG_NONE;
    QByteArray data;
};

// The query functions, checked against each other.
Answer ask(const Query &q)
{
    Answer a;
    const QByteArray key = ansi::encode(q.key);
    const QByteArray value = ansi::encode(q.value);
    HKEY refused = 1;
    FUZZ_RULE(store().RegOpenKeyExA(q.root, key.constData(), 0, 0x2003F, &refused) == ERROR_ACCESS_DENIED && refused == 0,
              "rights to change a key are refused");
    HKEY hKey = 0;
    a.open = store().RegOpenKeyExA(q.root, key.constData(), 0, KEY_READ, &hKey);
    FUZZ_RULE(a.open == ERROR_SUCCESS || a.open == ERROR_FILE_NOT_FOUND, "a key opens or is missing");
    if (a.open != ERROR_SUCCESS) {
        FUZZ_RULE(hKey == 0, "a missing key gives no handle");
        return a;
    }
    DWORD needed = 0;
    DWORD sizedType = REG_NONE;
    a.sized = store().RegQueryValueExA(hKey, value.constData(), nullptr, &sizedType, nullptr, &needed);
    FUZZ_RULE(a.sized == ERROR_SUCCESS || a.sized == ERROR_FILE_NOT_FOUND, "a value is there or missing");

    QByteArray buffer(kBuffer, '\0');
    DWORD size = kBuffer;
    a.read = store().RegQueryValueExA(hKey, value.constData(), nullptr, &a.type, reinterpret_cast<unsigned char *>(buffer.data()),
                              &size);
    if (a.sized != ERROR_SUCCESS) {
        FUZZ_RULE(a.read == a.sized, "a missing value stays missing");
    } else if (needed <= kBuffer) {
        FUZZ_RULE(a.read == ERROR_SUCCESS && size == needed && a.type == sizedType, "data that fit are given whole");
        a.data = buffer.left(size);
    } else {
        FUZZ_RULE(a.read == ERROR_MORE_DATA && size == needed, "data that do not fit say how much they need");
    }
    FUZZ_RULE(store().RegCloseKey(hKey) == ERROR_SUCCESS, "an open key closes");
    FUZZ_RULE(store().RegCloseKey(hKey) == ERROR_INVALID_HANDLE, "a closed key is gone");
    return a;
}

// The hexadecimal digits of the bytes, the last byte first.
QString hexDigits(const QByteArray &bytes)
{
    QString out;
    for (qsizetype i = bytes.size() - 1; i >= 0; --i)
        out += QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

// The launcher passes an empty text in; a caller may pass another.
void checkGetKeyValue(const Query &q, const Answer &a, const QString &incoming)
{
    QString KeyVal = incoming;
    bool got = false;
    int failure = 0;
    const qint32 root = static_cast<qint32>(q.root);
    try {
        got = aboutDialog().GetKeyValue(root, q.key, q.value, KeyVal);
    } catch (const Failure &f) {
        failure = f.number();
    }
    FUZZ_RULE(store().openKeyCount() == 0, "GetKeyValue leaves no key open");

    if (a.open != ERROR_SUCCESS || a.read != ERROR_SUCCESS) {
        FUZZ_RULE(!got && failure == 0 && KeyVal.isEmpty(), "a value that cannot be read gives false and no text");
        return;
    }
    if (a.data.isEmpty()) {
        FUZZ_RULE(failure == ErrInvalidCall, "a value of zero bytes raises a failure");
        return;
    }
    FUZZ_RULE(got && failure == 0, "a value that was read gives true");
    const QByteArray text = a.data.endsWith('\0') ? a.data.chopped(1) : a.data;
    switch (a.type) {
    case REG_SZ:
        FUZZ_RULE(KeyVal == ansi::decode(text), "a text value without its terminating zero");
        break;
    case REG_DWORD: {
        const QString digits = hexDigits(text);
        if (!incoming.isEmpty() || digits.isEmpty() || digits.size() > 8) {
            FUZZ_RULE(KeyVal == QStringLiteral("&h") + incoming + digits, "what is no number stays hexadecimal text");
            break;
        }
        bool ok = false;
        const qint64 shown = KeyVal.toLongLong(&ok);
        const quint32 bits = digits.toUInt(nullptr, 16);
        const qint64 expected = digits.size() <= 4 ? qint64(qint16(quint16(bits))) : qint64(qint32(bits));
        FUZZ_RULE(ok && shown == expected, "a number of up to 32 bits is shown in decimal");
        break;
    }
    default:
        FUZZ_RULE(KeyVal == incoming, "other types leave the text passed in");
        break;
    }
}

void checkGeneralFormat(const QString &text)
{
    for (const QString &in : {text, QStringLiteral("&h") + text}) {
        const QString out = format::general(in);
        bool number = false;
        out.toLongLong(&number);
        FUZZ_RULE(out == in || number, "general formatting gives its text or a number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    aboutDialog();
    writeStore(bytes);
    for (const Query &q : queriesIn(bytes)) {
        const Answer a = ask(q);
        FUZZ_RULE(store().openKeyCount() == 0, "every key opened is closed");
        checkGetKeyValue(q, a, QString());
        if (a.read == ERROR_SUCCESS) // what becomes of a text passed in depends on the value's type
            checkGetKeyValue(q, a, kBefore);
        checkGeneralFormat(q.value);
    }
    return 0;
}
