// The help file's contents parser on any bytes, read as the viewer reads a contents file:
// - every entry has a name, and no entry lies deeper than the depth limit;
// - there are no more entries than closed objects in the text;
// - writing the entries out as a plain contents file and reading that gives the same shape.

#include "fuzzcheck.h"
#include "help/contents.h"

#include <QGuiApplication>
#include <cstdint>

namespace {

using namespace zarvo;
using helpfile::ContentsEntry;

// The parser decodes names with a text document, which wants the application object.
void makeApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_helpcontents";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

qsizetype checkEntries(const QList<ContentsEntry> &entries, int depth)
{
    FUZZ_RULE(entries.isEmpty() || depth <= helpfile::kMaxContentsDepth, "no entry lies deeper than the limit");
    qsizetype count = 0;
    for (const ContentsEntry &e : entries) {
        FUZZ_RULE(!e.name.isEmpty(), "every entry has a name");
        count += 1 + checkEntries(e.children, depth + 1);
    }
    return count;
}

// The entries' shape as a plain contents file, each entry named by its place in reading order.
QString written(const QList<ContentsEntry> &entries, int &number)
{
    QString out = QStringLiteral("<UL>\n");
    for (const ContentsEntry &e : entries) {
        out += QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"e%1\"></OBJECT>\n").arg(number++);
        if (!e.children.isEmpty())
            out += written(e.children, number);
    }
    return out + QStringLiteral("</UL>\n");
}

// Whether the entries have the shape of the original, each named by its place.
bool sameShape(const QList<ContentsEntry> &original, const QList<ContentsEntry> &readBack, int &number)
{
    if (original.size() != readBack.size())
        return false;
    for (qsizetype i = 0; i < original.size(); ++i)
        if (readBack[i].name != QStringLiteral("e%1").arg(number++)
            || !sameShape(original[i].children, readBack[i].children, number))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    makeApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = helpfile::decodePage(bytes);
    const QList<ContentsEntry> entries = helpfile::parseContents(text);
    const qsizetype count = checkEntries(entries, 0);
    FUZZ_RULE(count <= text.count(QLatin1String("</object"), Qt::CaseInsensitive), "one entry at most per closed object");
    int writtenCount = 0;
    int readCount = 0;
    const QList<ContentsEntry> readBack = helpfile::parseContents(written(entries, writtenCount));
    FUZZ_RULE(sameShape(entries, readBack, readCount), "the entries written out read back in the same shape");
    return 0;
}
