// The history with 100,000 places (and 150,000 visits): the time a recorded visit takes on the
// window's thread, the completion list for each key typed, the file's size, and what opening a
// full file costs the window's thread at the start, against an empty one.
//
//   bench_history [places]      (default 100000; run with QT_QPA_PLATFORM=offscreen)

#include "history/historystore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zarvo;

namespace {

const char *const kWords[] = {"debian", "handbuch", "kapitel", "wetter", "nachrichten", "rezept", "bahn", "karte",
                              "python", "referenz", "forum", "wiki", "einkauf", "konto", "video", "lexikon",
                              "sport", "reise", "hilfe", "download"};
constexpr int kWordCount = int(sizeof kWords / sizeof *kWords);

QString address(int n)
{
    return QStringLiteral("https://www.seite%1.example/%2/%3/artikel-%4.html")
        .arg(n % 7919)
        .arg(QLatin1String(kWords[n % kWordCount]))
        .arg(QLatin1String(kWords[(n / kWordCount) % kWordCount]))
        .arg(n);
}

QString title(int n)
{
    return QStringLiteral("%1 und %2 – Seite %3 des Angebots")
        .arg(QLatin1String(kWords[(n * 7) % kWordCount]))
        .arg(QLatin1String(kWords[(n * 13) % kWordCount]))
        .arg(n);
}

struct Spread
{
    double median = 0, p95 = 0, max = 0;
};

Spread spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values[std::min(values.size() - 1, values.size() * 95 / 100)], values.back()};
}

// Time on this thread until the store has its places, pumping events as a window would.
double loadTime(HistoryStore &store, double *threadMs)
{
    QElapsedTimer wall;
    wall.start();
    double busy = 0;
    store.matches(QStringLiteral("x"), 1); // the first use opens the file
    while (!store.isLoaded()) {
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        busy += t.nsecsElapsed() / 1e6;
        QThread::usleep(200);
    }
    *threadMs = busy;
    return wall.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int places = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    std::vector<double> recordMs;
    QElapsedTimer filling;
    filling.start();
    {
        HistoryStore store([&] { return dir.path(); });
        store.flush();
        for (int i = 0; i < places; ++i) {
            // Half the places visited once, the rest up to four times, over the last year.
            const int visits = i % 2 == 0 ? 1 : 1 + i % 4;
            for (int v = 0; v < visits && (v == 0 || (i * 3 + v) % 5 != 4); ++v) {
                const qint64 when = now - qint64((i * 7919LL + v * 104729LL) % (365LL * 24 * 3600)) * 1000;
                QElapsedTimer t;
                t.start();
                store.recordVisit(address(i), title(i), when);
                recordMs.push_back(t.nsecsElapsed() / 1e6);
            }
            if (i % 2000 == 0)
                QCoreApplication::processEvents();
        }
        store.flush();
    }
    const double fillSeconds = filling.nsecsElapsed() / 1e9;
    const QString file = QDir(dir.path()).filePath(QString::fromLatin1(HistoryStore::kFileName));
    // The full file for the start-up comparison (bench/runbench.py --history-file).
    const QString keep = qEnvironmentVariable("ZARVO_HISTORY_KEEP");
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(file, keep);
    }
    const double fileMb = (QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size()) / 1e6;

    // Start-up: the window's thread while a full and an empty file reach memory.
    double fullThread = 0, emptyThread = 0;
    QTemporaryDir emptyDir;
    double emptyWall = 0, fullWall = 0;
    {
        HistoryStore empty([&] { return emptyDir.path(); });
        emptyWall = loadTime(empty, &emptyThread);
    }
    HistoryStore store([&] { return dir.path(); });
    fullWall = loadTime(store, &fullThread);

    // A keystroke each: the prefixes of words as they are typed, words of one letter to whole
    // ones, and texts no place holds.
    QStringList typed;
    for (const char *word : {"debian", "wetter", "handbuch kapitel", "seite42", "artikel-9999", "zzqx", "ü"}) {
        const QString w = QString::fromUtf8(word);
        for (int n = 1; n <= w.size(); ++n)
            typed.append(w.left(n));
    }
    QStringList bookmarks;
    for (int i = 0; i < 200; ++i)
        bookmarks.append(address(i * 37));
    std::vector<double> keyMs;
    for (int round = 0; round < 5; ++round) {
        for (const QString &text : typed) {
            QElapsedTimer t;
            t.start();
            const auto found = store.matches(text, 8, bookmarks);
            keyMs.push_back(t.nsecsElapsed() / 1e6);
            Q_UNUSED(found);
        }
    }
    const Spread record = spread(recordMs);
    const Spread key = spread(keyMs);
    std::printf("places in memory: %lld, visits recorded: %zu (filled in %.1f s)\n", (long long)store.size(),
                recordMs.size(), fillSeconds);
    std::printf("recording a visit, window's thread: median %.4f ms, 95th percentile %.4f ms, max %.3f ms\n",
                record.median, record.p95, record.max);
    std::printf("completion per key (%zu keys): median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n", keyMs.size(),
                key.median, key.p95, key.max);
    std::printf("file: %.1f MB (with its WAL)\n", fileMb);
    std::printf("opening at the start: full file %.0f ms until loaded, %.1f ms of it on the window's thread; "
                "empty file %.0f ms, %.1f ms\n",
                fullWall, fullThread, emptyWall, emptyThread);
    return 0;
}
