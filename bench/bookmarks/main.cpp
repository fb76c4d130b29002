// Times the bookmarks dialog with a bookmark file of 32,767 entries (the most a 16-bit list
// index can reach): creating the dialog, which reads the file into its list; showing it; and
// "Speichern". The file and line layers are timed alone as well, to see where the time goes.
//
//   bench_bookmarks [runs]      (default 21; run with QT_QPA_PLATFORM=offscreen)

#include "app/application.h"
#include "app/program.h"
#include "bookmarks/Form2.h"
#include "files/bookmarkfile.h"
#include "forms/forms.h"
#include "core/filelayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zarvo;

namespace {

constexpr int kEntries = 32767;

QByteArray bookmarkBytes()
{
    QByteArray bytes;
    for (int i = 0; i < kEntries; ++i)
        bytes += "https://www.beispiel-seite.de/pfad/zur/seite-" + QByteArray::number(i) + ".html?q=m\xfcller\r\n";
    return bytes;
}

struct Figures
{
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    void print(const char *name)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("%-38s min %8.2f ms   median %8.2f ms   max %8.2f ms\n", name, ms.front(), ms[ms.size() / 2],
                    ms.back());
    }
};

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The offscreen platform warns at every raise(); that says nothing about the figures.
void quietOffscreen(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && !message.contains(QLatin1String("does not support raise()")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    application::registerUrlSchemes();
    QApplication app(argc, argv);
    zarvo::Program program(app);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    QTemporaryDir dir;
    core::FileLayer &disk = program.disk();
    disk.setProgramDirectory(dir.path());
    const bookmarks::BookmarkFile bookmarkFile(disk);
    const QByteArray bytes = bookmarkBytes();
    QFile file(bookmarkFile.BookmarkFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();
    std::printf("bookmark file: %d entries, %lld bytes, %d runs\n", kEntries, static_cast<long long>(bytes.size()),
                runs);

    Figures parse, format, readFile, writeFile, open, show, listEntries, save, close;
    for (int run = 0; run < runs; ++run) {
        QStringList entries;
        parse.add(timed([&] { entries = bookmarks::parseEntries(bytes); }));
        QByteArray written;
        format.add(timed([&] { written = bookmarks::formatEntries(entries); }));
        if (written != bytes)
            return 2;
        QStringList read;
        readFile.add(timed([&] { bookmarkFile.ReadBookmarkFile(read); }));
        writeFile.add(timed([&] { bookmarkFile.WriteBookmarkFile(read); }));

        Form2 *dialog = nullptr;
        open.add(timed([&] { dialog = &forms::shared<Form2>(program.runtime(), disk); }));
        if (dialog->List1->count() != kEntries)
            return 3;
        show.add(timed([&] {
            dialog->Show();
            QCoreApplication::processEvents();
        }));
        QStringList shown;
        listEntries.add(timed([&] { shown = dialog->entries(); }));
        save.add(timed([&] { dialog->Command3_Click(); }));
        close.add(timed([&] {
            dialog->Command4_Click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }));
    }
    if (disk.readAll(bookmarkFile.BookmarkFilePath()) != bytes)
        return 4;

    parse.print("bytes -> entries (parseEntries)");
    format.print("entries -> bytes (formatEntries)");
    readFile.print("ReadBookmarkFile");
    writeFile.print("WriteBookmarkFile (atomic, fsync)");
    open.print("open dialog: Form_Load fills List1");
    show.print("show dialog, first paint");
    listEntries.print("List1 -> entries (Form2::entries)");
    save.print("Speichern (Command3_Click)");
    close.print("Schliessen (list discarded)");
    return 0;
}
