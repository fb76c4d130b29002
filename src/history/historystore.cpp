/*
 * Keeps visited addresses twice: in an SQLite file that a worker thread reads and writes, and in
 * memory on the store's thread, where typed text is matched. A visit changes the memory at once
 * and is queued to the worker, which writes it and sends back the frecency counted from the file.
 * Loaded places return in chunks through queued calls too, so the two sides need no lock. The
 * first use starts the thread and queues the opening ahead of all other work. Matching runs over
 * one long buffer of lower-case text, cut into segments that belong to places.
 */
#include "historystore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace zarvo {

namespace {

// SQLite's result codes that mean the file is no database, or a damaged one.
bool meansDamaged(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // 11 is SQLITE_CORRUPT and 26 is SQLITE_NOTADB. Other errors, such as a full disk or a locked
    // file, do not count as damage, so they never cause the file to be put aside.
    return code == QLatin1String("11") || code == QLatin1String("26");
}

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
constexpr int kSampledVisits = 10; // Firefox samples the last ten visits of a place
constexpr qsizetype kLoadChunk = 5000; // places handed to the window's thread at a time

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Qt keeps its connections by name for the whole process, so each worker needs a name of its own.
std::atomic<int> s_connections{0};

// A hash of the address that stays the same from run to run (FNV-1a): the file finds a place
// by it, so that the addresses are not stored twice, in the table and in an index.
qint64 addressHash(const QString &address)
{
    quint64 h = 14695981039346656037ULL;
    for (const char c : address.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    // The shift drops the lowest bit so that the value fits SQLite's signed 64-bit integer without
    // turning negative. Two addresses may still share a hash, so the queries compare the url as
    // well.
    return qint64(h >> 1);
}

// SQLite takes a null text as NULL, which the file's columns refuse.
QString notNull(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

int HistoryStore::recencyWeight(qint64 ageDays)
{
    // The limits are inclusive: an age of 4 days still weighs 100, 5 days weigh 70, and anything
    // past 90 days weighs 10.
    if (ageDays <= 4)
        return 100;
    if (ageDays <= 14)
        return 70;
    if (ageDays <= 31)
        return 50;
    if (ageDays <= 90)
        return 30;
    return 10;
}

namespace {
// Firefox's frecency for a place: its visit count times the mean weight of its last visits.
double frecencyOf(int visits, const QList<qint64> &recent, qint64 at)
{
    if (visits <= 0 || recent.isEmpty())
        return 0;
    double points = 0;
    // A visit dated in the future, as after a clock change, counts as made today. For 12 visits
    // whose last ten hold four of weight 100 and six of weight 50, the points are 700 and the
    // result is 12 * 700 / 10 = 840.
    for (qint64 time : recent)
        points += HistoryStore::recencyWeight(std::max<qint64>(0, at - time) / kDayMs);
    return visits * points / double(recent.size());
}
} // namespace

// Lives on the store's thread and holds its connection; every call comes queued.
class HistoryWorker : public QObject
{
public:
    // Runs on the store's thread, before the worker is moved to its own, so it opens nothing here:
    // a Qt database connection may be used only in the thread that created it.
    HistoryWorker(HistoryStore *store, QString fileName, int pageLimit)
        : m_store(store)
        , m_fileName(std::move(fileName))
        , m_pageLimit(pageLimit)
        , m_connection(QStringLiteral("zarvo-history-%1").arg(++s_connections))
    {
    }
    ~HistoryWorker() override { close(); }

    // A damaged file shows as SQLite reads it: at the first statements for its first page, or
    // while its places are read. (A check of every page at the start would read the whole
    // file while the first page loads.)
    void open()
    {
        // The store's work gives way to the page and the window when the processor is busy
        // (nice 10: about a tenth of their share), without ever waiting for a quiet moment.
        ::setpriority(PRIO_PROCESS, pid_t(::gettid()), 10);
        if (!openFile() || !loadPlaces()) {
            // The connection has to be closed before the file is renamed. A failure that is no
            // damage ends here with the file left where it is, and the store goes on without it.
            close();
            if (m_damaged && !m_fileName.isEmpty()) {
                // Chunks read before the damage showed may already be with the store; they have to
                // go, as the new file knows nothing of them.
                tellStore([](HistoryStore &s) { s.dropAll(); });
                const QString keptAs = keepAside();
                if (openFile())
                    tellStore([keptAs](HistoryStore &s) { emit s.damaged(keptAs); });
                else
                    close();
            }
            loadPlaces();
        }
        // Sent after a failed opening too, so whoever waits for the signal is not left waiting.
        // Queued calls arrive in order, so the places are in the store by then.
        tellStore([](HistoryStore &s) {
            s.m_loaded = true;
            emit s.loaded();
        });
    }

    void record(const QString &address, const QString &title, qint64 when)
    {
        if (!m_open)
            return;
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The place's count and the visit's row are written together or not at all; otherwise
        // visit_count could drift from the rows it counts.
        db.transaction();
        const qint64 hash = addressHash(address);
        QSqlQuery id(db);
        id.prepare(QStringLiteral("SELECT id, visit_count FROM places WHERE url_hash = ? AND url = ?"));
        id.addBindValue(hash);
        id.addBindValue(address);
        if (!id.exec()) {
            db.rollback();
            return;
        }
        QSqlQuery place(db);
        // 0 stands for a place the file does not have yet; SQLite numbers the rows of such a table
        // from 1.
        qint64 placeId = 0;
        int visits = 1;
        if (id.next()) {
            placeId = id.value(0).toLongLong();
            visits = id.value(1).toInt() + 1;
            // An empty title leaves the stored one alone, and max keeps a visit with an earlier
            // time from moving last_visit back. The title is bound twice because the statement has
            // two marks for it.
            place.prepare(QStringLiteral("UPDATE places SET visit_count = visit_count + 1, last_visit = max(last_visit, ?), "
                                         "title = CASE WHEN ? <> '' THEN ? ELSE title END WHERE id = ?"));
            place.addBindValue(when);
            place.addBindValue(notNull(title));
            place.addBindValue(notNull(title));
            place.addBindValue(placeId);
        } else {
            place.prepare(QStringLiteral("INSERT INTO places(url_hash, url, title, visit_count, last_visit) VALUES(?, ?, ?, 1, ?)"));
            place.addBindValue(hash);
            place.addBindValue(address);
            place.addBindValue(notNull(title));
            place.addBindValue(when);
        }
        if (!place.exec()) {
            db.rollback();
            return;
        }
        if (placeId == 0)
            placeId = place.lastInsertId().toLongLong();
        QSqlQuery visit(db);
        visit.prepare(QStringLiteral("INSERT INTO visits(place_id, time) VALUES(?, ?)"));
        visit.addBindValue(placeId);
        visit.addBindValue(when);
        if (!visit.exec() || !db.commit()) {
            db.rollback(); // a full disk: the visit is lost, the page is not
            return;
        }
        // Reads the sample after the commit, so it includes the visit just written. The result
        // replaces the estimate that recordVisit added in memory.
        const double frecency = frecencyOf(visits, recentVisits(db, placeId), now());
        tellStore([address, frecency](HistoryStore &s) { s.takeFrecency(address, frecency); });
    }

    void setTitle(const QString &address, const QString &title)
    {
        if (!m_open)
            return;
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        // The store queues the visit that made a place before any title for it, so the row is
        // normally there; if it is not, the statement changes nothing.
        q.prepare(QStringLiteral("UPDATE places SET title = ? WHERE url_hash = ? AND url = ?"));
        q.addBindValue(notNull(title));
        q.addBindValue(addressHash(address));
        q.addBindValue(address);
        q.exec();
    }

    QList<HistoryStore::Visit> visits(const QString &filter)
    {
        QList<HistoryStore::Visit> found;
        if (!m_open)
            return found;
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        // instr takes the filter literally, where LIKE would read % and _ in an address as
        // wildcards. The id in the ordering keeps visits of the same millisecond in a fixed order.
        QString sql = QStringLiteral("SELECT v.id, p.url, p.title, v.time FROM visits v JOIN places p ON p.id = v.place_id ");
        if (!filter.isEmpty())
            sql += QStringLiteral("WHERE instr(lower(p.url), lower(?)) > 0 OR instr(lower(p.title), lower(?)) > 0 ");
        sql += QStringLiteral("ORDER BY v.time DESC, v.id DESC");
        q.prepare(sql);
        if (!filter.isEmpty()) {
            q.addBindValue(filter);
            q.addBindValue(filter);
        }
        if (!q.exec())
            return found;
        while (q.next())
            found.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong()});
        return found;
    }

    // Removes visits (all when ids is empty and since is 0), then the places left without one,
    // and hands the places anew to the store.
    void remove(const QList<qint64> &ids, qint64 since, bool byTime)
    {
        if (!m_open)
            return;
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.transaction();
        QSqlQuery q(db);
        // byTime decides which argument counts: with it ids is not looked at, without it since is
        // not. An empty ids without byTime removes no visit.
        if (byTime) {
            q.prepare(QStringLiteral("DELETE FROM visits WHERE time >= ?"));
            q.addBindValue(since);
            q.exec();
        } else {
            // Prepared once and run again for each id; only the bound value changes.
            q.prepare(QStringLiteral("DELETE FROM visits WHERE id = ?"));
            for (qint64 id : ids) {
                q.bindValue(0, id);
                q.exec();
            }
        }
        // Counts afresh from the visits that are left. A place without any gets 0 from coalesce,
        // because last_visit takes no NULL, and the next statement finds it by its count of 0.
        q.exec(QStringLiteral(
            "UPDATE places SET visit_count = (SELECT count(*) FROM visits WHERE place_id = places.id), "
            "last_visit = coalesce((SELECT max(time) FROM visits WHERE place_id = places.id), 0)"));
        q.exec(QStringLiteral("DELETE FROM places WHERE visit_count = 0"));
        db.commit();
        // The store must be emptied before the places are read again, as takeLoaded adds to
        // entries it already knows: a place with 3 visits would otherwise show 6.
        tellStore([](HistoryStore &s) { s.dropAll(); });
        loadPlaces();
        tellStore([](HistoryStore &s) { emit s.changed(); });
    }

private:
    template<class F>
    void tellStore(F f)
    {
        // The call runs on the store's thread. The store's destructor waits until the worker is
        // deleted, so m_store still exists whenever the worker gets here.
        QPointer<HistoryStore> store = m_store;
        QMetaObject::invokeMethod(
            m_store,
            [store, f]() mutable {
                if (store)
                    f(*store);
            },
            Qt::QueuedConnection);
    }

    bool exec(QSqlQuery &q, const QString &sql)
    {
        if (q.exec(sql))
            return true;
        // Once set, the mark stays through later statements; openFile clears it before a new
        // attempt.
        m_damaged = m_damaged || meansDamaged(q.lastError());
        return false;
    }

    bool openFile()
    {
        m_damaged = false;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_fileName.isEmpty() ? QStringLiteral(":memory:") : m_fileName);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        // SQLite reads nothing of the file when it is opened; these are the first statements that
        // do, so a file that is no database shows here.
        if (!exec(q, QStringLiteral("PRAGMA journal_mode = WAL")) || !exec(q, QStringLiteral("PRAGMA synchronous = NORMAL")))
            return false;
        // Limits the file's size in pages; 0 or less leaves SQLite's own limit in force.
        if (m_pageLimit > 0)
            q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(m_pageLimit));
        // places_url is not unique because addresses may share a hash. visits_place, with the time
        // as its second column, serves the search for a place's newest visits; visits_time serves
        // removal by time and the list in order of time.
        const bool made = exec(q, QStringLiteral("CREATE TABLE IF NOT EXISTS places(id INTEGER PRIMARY KEY, url_hash INTEGER NOT NULL, url TEXT NOT NULL, "
                                                 "title TEXT NOT NULL DEFAULT '', visit_count INTEGER NOT NULL DEFAULT 0, "
                                                 "last_visit INTEGER NOT NULL DEFAULT 0)"))
            && exec(q, QStringLiteral("CREATE TABLE IF NOT EXISTS visits(id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, "
                                      "time INTEGER NOT NULL)"))
            && exec(q, QStringLiteral("CREATE INDEX IF NOT EXISTS places_url ON places(url_hash)"))
            && exec(q, QStringLiteral("CREATE INDEX IF NOT EXISTS visits_place ON visits(place_id, time)"))
            && exec(q, QStringLiteral("CREATE INDEX IF NOT EXISTS visits_time ON visits(time)"));
        // A folder that takes no file leaves the history to this run's memory.
        m_open = made;
        // True does not mean the file can be used: tables that could not be made for another
        // reason than damage leave m_open false, and the calls that follow do nothing.
        return made || !m_damaged;
    }

    void close()
    {
        m_open = false;
        // May run twice, from open and again from the destructor, so it first asks whether the
        // connection exists. No query or handle on it may be alive when it is removed; the
        // functions here keep theirs local.
        if (QSqlDatabase::contains(m_connection)) {
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
    }

    QString keepAside()
    {
        const QString keptAs = m_fileName + QStringLiteral(".defekt");
        // QFile::rename does not overwrite, so an earlier kept file has to go first; one damaged
        // file at most is kept.
        QFile::remove(keptAs);
        QFile::rename(m_fileName, keptAs);
        // The write-ahead log and its index belong to the old file; left in place, SQLite could
        // take them for those of the new file with the same name.
        for (const char *suffix : {"-wal", "-shm"})
            QFile::remove(m_fileName + QLatin1String(suffix));
        return keptAs;
    }

    static QList<qint64> recentVisits(QSqlDatabase &db, qint64 placeId)
    {
        QList<qint64> recent;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT time FROM visits WHERE place_id = ? ORDER BY time DESC LIMIT %1").arg(kSampledVisits));
        q.addBindValue(placeId);
        if (q.exec())
            while (q.next())
                recent.append(q.value(0).toLongLong());
        return recent;
    }

    // False when the file turned out damaged on the way.
    bool loadPlaces()
    {
        // The two vectors run in parallel: folded[i] is the search text of chunk[i]. It is made
        // here so that the window's thread only has to append it.
        std::vector<HistoryStore::Entry> chunk;
        std::vector<QByteArray> folded;
        if (m_open) {
            QSqlQuery q(QSqlDatabase::database(m_connection, false));
            // Lets Qt drop each row once it is read instead of caching the whole history.
            q.setForwardOnly(true);
            const qint64 at = now();
            if (q.exec(QStringLiteral("SELECT p.url, p.title, p.visit_count, p.last_visit, "
                                      "(SELECT group_concat(time) FROM (SELECT time FROM visits v WHERE v.place_id = p.id "
                                      "ORDER BY time DESC LIMIT %1)) FROM places p")
                           .arg(kSampledVisits))) {
                while (q.next()) {
                    // The times come as one text, such as "1700000300000,1700000200000". Their
                    // order does not matter, because frecencyOf takes the mean.
                    QList<qint64> recent;
                    for (const QString &t : q.value(4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                        recent.append(t.toLongLong());
                    const int visits = q.value(2).toInt();
                    chunk.push_back({q.value(0).toString(), q.value(1).toString(), visits, q.value(3).toLongLong(),
                                     frecencyOf(visits, recent, at), false});
                    folded.push_back(HistoryStore::fold(chunk.back()));
                    if (qsizetype(chunk.size()) == kLoadChunk) {
                        tellStore([c = std::move(chunk), f = std::move(folded)](HistoryStore &s) mutable {
                            s.takeLoaded(std::move(c), std::move(f));
                        });
                        // A moved-from vector has no promised content, so both start anew. With
                        // 11200 places the store gets 5000, 5000 and, after the loop, 1200.
                        chunk = {};
                        folded = {};
                    }
                }
            }
            // Damage may show in the query's start or in any later row, where next() just returns
            // false; the check after the loop catches both.
            if (meansDamaged(q.lastError())) {
                m_damaged = true;
                return false;
            }
        }
        tellStore([c = std::move(chunk), f = std::move(folded)](HistoryStore &s) mutable {
            s.takeLoaded(std::move(c), std::move(f));
        });
        return true;
    }

    HistoryStore *m_store;
    QString m_fileName;
    int m_pageLimit;
    QString m_connection;
    // True only while the file is open and its tables exist. The calls from the store test it
    // first, so without a usable file the entries in memory carry on alone.
    bool m_open = false;
    bool m_damaged = false;
};

// The folder is not asked for here but in start(). An empty answer, or no function at all, keeps
// the history in memory.
HistoryStore::HistoryStore(std::function<QString()> folder, int pageLimit, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_pageLimit(pageLimit)
{
}

HistoryStore::~HistoryStore()
{
    if (!m_thread)
        return;
    // The writes handed over before go first, then the connection with the worker.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    // The thread has to have ended before its object is deleted; Qt aborts the program when a
    // running QThread is destroyed.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

// The file is opened with the first use, not with the program, so that a start-up with a
// full history costs the window's thread nothing.
void HistoryStore::start() const
{
    // The thread doubles as the mark that the store has started. Methods that need the worker call
    // start() first, the const ones too.
    if (m_thread)
        return;
    const QString folder = m_folder ? m_folder() : QString();
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        m_fileName = QDir(folder).filePath(QString::fromLatin1(kFileName));
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("history"));
    m_worker = new HistoryWorker(const_cast<HistoryStore *>(this), m_fileName, m_pageLimit);
    // The worker has no parent, since Qt moves no object that has one. The opening queued below is
    // the first call it gets, so the others find the file already opened or given up.
    m_worker->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->open(); }, Qt::QueuedConnection);
}

HistoryStore::Entry *HistoryStore::find(const QString &address)
{
    const auto it = m_index.constFind(address);
    // The pointer leads into a vector: the next add() or dropAll() makes it invalid.
    return it == m_index.cend() ? nullptr : &m_entries[size_t(*it)];
}

void HistoryStore::recordVisit(const QString &address, const QString &title, qint64 when)
{
    start();
    if (when == 0)
        when = now();
    // The entry changes before the file does, so that a search right after the visit finds it. An
    // empty title keeps the known one.
    if (Entry *entry = find(address)) {
        ++entry->visits;
        entry->lastVisit = std::max(entry->lastVisit, when);
        if (!title.isEmpty())
            entry->title = title;
        entry->frecency += recencyWeight(0); // until the file's count comes back
        if (!title.isEmpty())
            refold(m_index.value(address));
    } else {
        add({address, title, 1, when, double(recencyWeight(0)), false});
    }
    QMetaObject::invokeMethod(m_worker, [w = m_worker, address, title, when] { w->record(address, title, when); },
                              Qt::QueuedConnection);
}

void HistoryStore::setTitle(const QString &address, const QString &title)
{
    start();
    Entry *entry = find(address);
    // An unchanged title costs neither a new segment nor a write.
    if (!entry || entry->title == title)
        return;
    entry->title = title;
    refold(m_index.value(address));
    QMetaObject::invokeMethod(m_worker, [w = m_worker, address, title] { w->setTitle(address, title); },
                              Qt::QueuedConnection);
}

void HistoryStore::takeLoaded(std::vector<Entry> entries, std::vector<QByteArray> folded)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry &entry = entries[i];
        // A visit of this run that came before the file's places reaches the file after them:
        // the file's numbers and this run's add up.
        if (Entry *known = find(entry.address)) {
            // With 5 visits in the file and 1 made before its places arrived, the entry shows 6.
            // The title of this run stays unless it is empty.
            known->visits += entry.visits;
            known->lastVisit = std::max(known->lastVisit, entry.lastVisit);
            known->frecency += entry.frecency;
            if (known->title.isEmpty()) {
                known->title = entry.title;
                refold(m_index.value(entry.address));
            }
            continue;
        }
        add(std::move(entry), std::move(folded[i]));
    }
}

QByteArray HistoryStore::fold(const Entry &entry)
{
    // The line break keeps a word from matching across the address's end and the title's start.
    // matches() must lower its words the same way, since it compares bytes. This also runs on the
    // worker's thread, so it must not touch the store's members.
    return (entry.address + QLatin1Char('\n') + entry.title).toLower().toUtf8();
}

void HistoryStore::add(Entry entry, QByteArray folded)
{
    const qsizetype place = qsizetype(m_entries.size());
    m_index.insert(entry.address, place);
    // A placeholder that addSegment overwrites at once; it needs the slot to exist. The entry is
    // moved last because its address and text are used before.
    m_segmentOf.push_back(0);
    addSegment(place, folded.isNull() ? fold(entry) : folded);
    m_entries.push_back(std::move(entry));
    ++m_generation;
}

void HistoryStore::addSegment(qsizetype place, const QByteArray &folded)
{
    // Segments are only ever appended, so m_segmentStart stays sorted, which the binary search in
    // matches() relies on. The zero byte keeps a match from running from one segment into the
    // next.
    m_segmentOf[size_t(place)] = qsizetype(m_segmentStart.size());
    m_segmentStart.push_back(m_text.size());
    m_segmentOwner.push_back(place);
    m_text += folded;
    m_text += '\0';
}

QByteArrayView HistoryStore::textOf(qsizetype place) const
{
    const size_t segment = size_t(m_segmentOf[size_t(place)]);
    const qsizetype start = m_segmentStart[segment];
    // The 1 taken off is the closing zero byte. Texts of 10 and 7 bytes start at 0 and 11 in a
    // buffer of 19, giving lengths 11 - 0 - 1 = 10 and 19 - 11 - 1 = 7.
    const qsizetype end = segment + 1 < m_segmentStart.size() ? m_segmentStart[segment + 1] : m_text.size();
    return QByteArrayView(m_text.constData() + start, end - start - 1);
}

void HistoryStore::refold(qsizetype at)
{
    // The old segment stays in the buffer but no longer counts, as m_segmentOf now names the new
    // one. The new generation keeps a search from narrowing down matches made with the old text.
    addSegment(at, fold(m_entries[size_t(at)]));
    ++m_generation;
}

void HistoryStore::takeFrecency(const QString &address, double frecency)
{
    // The generation stays as it is: frecency changes the ranking, not which places match. An
    // address dropped in the meantime is passed over.
    if (Entry *entry = find(address))
        entry->frecency = frecency;
}

void HistoryStore::dropAll()
{
    // These containers hold positions into one another and have to be emptied together. The
    // generation goes up rather than back to 0, or remembered matches could point at entries that
    // are gone.
    m_entries.clear();
    m_text.clear();
    m_segmentStart.clear();
    m_segmentOwner.clear();
    m_segmentOf.clear();
    m_index.clear();
    ++m_generation;
}

QList<HistoryStore::Entry> HistoryStore::matches(const QString &typed, int limit, const QStringList &bookmarks) const
{
    start();
    const QStringList words = typed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Entry> found;
    if (words.isEmpty() || limit <= 0)
        return found;
    // Each word may be in the address or in the title, in any order. This serves the bookmarks,
    // which may have no entry and so no folded text.
    const auto holdsAll = [&words](const QString &address, const QString &title) {
        for (const QString &word : words)
            if (!address.contains(word, Qt::CaseInsensitive) && !title.contains(word, Qt::CaseInsensitive))
                return false;
        return true;
    };
    // Best first, ties to the later visit and then the shorter address.
    const auto better = [](const Entry &a, const Entry &b) {
        if (a.frecency != b.frecency)
            return a.frecency > b.frecency;
        if (a.lastVisit != b.lastVisit)
            return a.lastVisit > b.lastVisit;
        return a.address.size() < b.address.size();
    };
    // A bookmark counts as Firefox counts one: a bonus on its visits, or a place of its own.
    constexpr double kBookmarkFactor = 1.75;
    // An unvisited bookmark thus ranks above a place visited once today (100) and below a bookmark
    // visited once today (100 * 1.75 = 175).
    constexpr double kUnvisitedBookmark = 140;
    QSet<QString> seen;
    for (const QString &bookmark : bookmarks) {
        if (bookmark.isEmpty() || seen.contains(bookmark))
            continue;
        // Noted even when it does not match, so the search through the places leaves bookmarks out
        // and no address appears twice.
        seen.insert(bookmark);
        const auto it = m_index.constFind(bookmark);
        // A copy, so the bookmark's bonus never reaches the stored entry.
        Entry entry = it == m_index.cend() ? Entry{bookmark, QString(), 0, 0, kUnvisitedBookmark, true} : m_entries[size_t(*it)];
        if (it != m_index.cend())
            entry.frecency *= kBookmarkFactor;
        entry.bookmark = true;
        if (holdsAll(entry.address, entry.title))
            found.append(entry);
    }
    // The best limit of the places, kept as a heap while the places go by. A key that only
    // adds to the text typed before looks among the places that text matched.
    QList<QByteArray> needles;
    for (const QString &word : words)
        needles.append(word.toLower().toUtf8());
    // When "new" grows to "news t", each earlier word is the start of a word typed now, so no
    // place outside the earlier matches can match. Another generation rules this out, as texts or
    // positions may have changed.
    const bool narrowing = m_lastGeneration == m_generation && !m_lastTyped.isEmpty() && typed.startsWith(m_lastTyped);
    std::vector<qsizetype> matched;
    const auto consider = [&](qsizetype at) {
        const QByteArrayView text = textOf(at);
        for (const QByteArray &needle : needles)
            if (!::memmem(text.data(), size_t(text.size()), needle.constData(), size_t(needle.size())))
                return;
        matched.push_back(at);
    };
    if (narrowing) {
        for (qsizetype at : m_lastMatched)
            consider(at);
    } else {
        // The longest word through the whole text at once; the others in the places it hits.
        const QByteArray &longest = *std::max_element(needles.cbegin(), needles.cend(),
                                                      [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
        const char *data = m_text.constData();
        const size_t size = size_t(m_text.size());
        size_t pos = 0;
        while (pos < size) {
            const void *hit = ::memmem(data + pos, size - pos, longest.constData(), size_t(longest.size()));
            if (!hit)
                break;
            const qsizetype offset = static_cast<const char *>(hit) - data;
            // Finds the last segment that starts at or before the hit: with starts 0 and 11, a hit
            // at 13 gives 2 - 1 = segment 1.
            const size_t segment =
                size_t(std::upper_bound(m_segmentStart.cbegin(), m_segmentStart.cend(), offset) - m_segmentStart.cbegin()) - 1;
            const qsizetype place = m_segmentOwner[segment];
            // A segment left behind by refold still holds the old title; a hit there does not
            // count. A current one is met once, as the search goes on at the next segment, so no
            // place is matched twice.
            if (m_segmentOf[size_t(place)] == qsizetype(segment))
                consider(place);
            pos = segment + 1 < m_segmentStart.size() ? size_t(m_segmentStart[segment + 1]) : size;
        }
    }
    // The full set of matches is remembered, before the limit and the bookmarks come in, because a
    // longer word may bring up places that were cut this time.
    m_lastTyped = typed;
    m_lastMatched = matched;
    m_lastGeneration = m_generation;
    std::vector<const Entry *> best;
    // With "better" as its order the heap keeps the worst of the chosen entries in front, the one
    // to give way when a better place comes by.
    const auto worse = [&better](const Entry *a, const Entry *b) { return better(*a, *b); };
    for (qsizetype at : matched) {
        const Entry &entry = m_entries[size_t(at)];
        // Tested before the address is looked up, as in a long history most places may fail here.
        if (qsizetype(best.size()) == limit && !better(entry, *best.front()))
            continue;
        if (seen.contains(entry.address))
            continue;
        best.push_back(&entry);
        std::push_heap(best.begin(), best.end(), worse);
        if (qsizetype(best.size()) > limit) {
            std::pop_heap(best.begin(), best.end(), worse);
            best.pop_back();
        }
    }
    for (const Entry *entry : best)
        found.append(*entry);
    // The bookmarks found are not limited above, so together there may be more than limit entries;
    // the cut comes after the sort, which mixes both kinds by rank.
    std::sort(found.begin(), found.end(), better);
    if (found.size() > limit)
        found.resize(limit);
    return found;
}

// The answer comes later: done runs on the store's thread, not inside this call, and gets an empty
// list when the file cannot be read. The query waits behind the writes queued before it, so a
// visit just recorded is already counted in.
void HistoryStore::visits(const QString &filter, std::function<void(const QList<Visit> &)> done)
{
    start();
    QPointer<HistoryStore> self = this;
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, filter, done, self] {
            const QList<Visit> found = w->visits(filter);
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [found, done, self] {
                    if (self && done)
                        done(found);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void HistoryStore::removeVisits(const QList<qint64> &ids)
{
    start();
    // The entries in memory stay as they are until the worker has removed the visits and sent the
    // remaining places; the changed signal follows them.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, ids] { w->remove(ids, 0, false); }, Qt::QueuedConnection);
}

void HistoryStore::removeSince(qint64 since)
{
    start();
    // The bound is inclusive, so a visit made exactly at since goes too.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, since] { w->remove({}, since, true); }, Qt::QueuedConnection);
}

void HistoryStore::flush()
{
    start();
    // The empty call returns once the worker has done everything queued before it. The worker's
    // answers are then posted but not delivered, which the next line does. Call it on the store's
    // thread; from the worker's it would wait for itself.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this);
}

} // namespace zarvo
