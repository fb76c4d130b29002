// The CHM reader on any bytes, as a help file in the program's directory:
// - opening and reading never crash, whatever the file holds;
// - an object reads the same each time, and none is larger than the limit;
// - the contents file, when there is one, goes through the contents parser.

#include "fuzzcheck.h"
#include "help/chmarchive.h"
#include "help/contents.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace zarvo;

constexpr int kMaxObjectsRead = 64; // each is read twice: enough to reach every kind of object

// The contents parser decodes names with a text document, which wants the application object.
void makeApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_helpfile";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app);
}

QString writeHelpFile(const QByteArray &bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zarvohilfe.chm"));
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_RULE(fd >= 0, "the help file can be written");
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        FUZZ_RULE(n > 0, "the help file can be written");
        done += n;
    }
    ::close(fd);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    makeApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto archive = helpfile::Archive::open(writeHelpFile(bytes));
    if (!archive)
        return 0;
    const QStringList files = archive->files();
    for (qsizetype i = 0; i < files.size() && i < kMaxObjectsRead; ++i) {
        const auto first = archive->read(files[i]);
        if (!first)
            continue;
        FUZZ_RULE(first->size() <= helpfile::kMaxObjectSize, "no object is larger than the limit");
        FUZZ_RULE(archive->read(files[i]) == first, "an object reads the same each time");
    }
    if (!archive->contentsFile().isEmpty())
        if (const auto contents = archive->read(archive->contentsFile()))
            helpfile::parseContents(helpfile::decodePage(*contents));
    return 0;
}
