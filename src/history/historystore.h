#pragma once
// The pages the user has visited, kept in SQLite (Qt SQL, WAL) in the profile's folder. The disk
// is reached only from a thread of the store's own with its own connection: the window's
// thread hands each write over and goes on, and a disk that is full or refuses the file loses
// the write, never the page. What completion needs lives in memory on the window's thread
// (address, title, visits, frecency), filled from the file in the background at the start.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace zarvo {

class HistoryWorker;

class HistoryStore : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kFileName = "verlauf.sqlite";

    // A place: one address with what is known of its visits.
    struct Entry
    {
        QString address;
        QString title;
        int visits = 0;
        qint64 lastVisit = 0; // ms since the epoch
        double frecency = 0;
        bool bookmark = false; // offered from the bookmarks
    };
    // One visit, as the history window lists it.
    struct Visit
    {
        qint64 id = 0;
        QString address;
        QString title;
        qint64 time = 0; // ms since the epoch
    };
    // folder gives the folder of the file once it is first needed (empty: memory only, as
    // for a private profile). pageLimit, when above 0, caps the file's pages as a disk that
    // fills would (tests).
    explicit HistoryStore(std::function<QString()> folder, int pageLimit = 0, QObject *parent = nullptr);
    ~HistoryStore() override;

    // A page has finished loading; a later title of the same page comes through setTitle.
    void recordVisit(const QString &address, const QString &title, qint64 when = 0);
    void setTitle(const QString &address, const QString &title);

    // The places that hold every word of typed (in address or title, any case), best first by
    // frecency; bookmarks (addresses) among them.
    QList<Entry> matches(const QString &typed, int limit, const QStringList &bookmarks = {}) const;

    // The visits newest first, those with filter in address or title (empty: all); done runs
    // on this thread once the file has answered.
    void visits(const QString &filter, std::function<void(const QList<Visit> &)> done);
    void removeVisits(const QList<qint64> &ids);
    // Every visit since the time (ms since the epoch; 0: all of them).
    void removeSince(qint64 since);

    // Blocks until every write handed over so far has been done (tests, the benchmark, the end).
    void flush();
    // Whether the places of the file have reached memory.
    bool isLoaded() const { return m_loaded; }
    // The file's path, once opened (empty when in memory only).
    QString fileName() const { return m_fileName; }
    qsizetype size() const { return qsizetype(m_entries.size()); }

    // Firefox's weights for a visit by its age, in days: the recency part of frecency.
    static int recencyWeight(qint64 ageDays);

signals:
    // The file was damaged: it is kept under keptAs, and a new one started.
    void damaged(const QString &keptAs);
    void loaded();
    // Visits were removed.
    void changed();

private:
    friend class HistoryWorker;
    void start() const;
    void takeLoaded(std::vector<Entry> entries, std::vector<QByteArray> folded);
    // What the typed words are looked for in.
    static QByteArray fold(const Entry &entry);
    void takeFrecency(const QString &address, double frecency);
    void dropAddresses(const QStringList &addresses);
    void dropAll();
    Entry *find(const QString &address);
    void add(Entry entry, QByteArray folded = {});
    void refold(qsizetype at);

    std::function<QString()> m_folder;
    int m_pageLimit;
    mutable QThread *m_thread = nullptr;
    mutable HistoryWorker *m_worker = nullptr;
    mutable QString m_fileName;
    std::vector<Entry> m_entries;
    // Address and title of each place in lower case, as UTF-8, one after the other, each
    // ended by a zero byte: the typed words are looked for in the whole at memory speed. A
    // place whose title changes gets a new segment at the end; its old one is passed over.
    QByteArray m_text;
    std::vector<qsizetype> m_segmentStart; // ascending
    std::vector<qsizetype> m_segmentOwner; // the place of each segment
    std::vector<qsizetype> m_segmentOf;    // the current segment of each place
    QByteArrayView textOf(qsizetype place) const;
    void addSegment(qsizetype place, const QByteArray &folded);
    // The places the last text typed matched, for the next key that only adds to it.
    mutable QString m_lastTyped;
    mutable std::vector<qsizetype> m_lastMatched;
    mutable quint64 m_lastGeneration = 0;
    quint64 m_generation = 1; // counts the changes of the places' set and their texts
    QHash<QString, qsizetype> m_index; // address -> position in m_entries
    bool m_loaded = false;
};

} // namespace zarvo
