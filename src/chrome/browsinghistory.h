#pragma once
// What the browser windows keep of the pages they show, handed to each window by the one that
// makes it: the store of visits, and the bookmarks the address box offers beside them.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace zarvo {

class HistoryStore;
class WebEngine;

struct BrowsingHistory
{
    HistoryStore &store;
    std::function<QStringList()> bookmarks; // the bookmarks' addresses; may be empty
};

// Records each page an engine shows once it has finished loading, and the title the page gives
// itself later. A failed navigation, the program's own pages (inline pages, the error page,
// the blank page) and the help's pages are not kept: only what was loaded from the web or a
// file.
class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    HistoryRecorder(WebEngine *engine, HistoryStore &store, QObject *parent);

    static bool keeps(const QString &address);

private:
    void finished();

    QPointer<WebEngine> m_engine;
    QPointer<HistoryStore> m_store;
    bool m_failed = false;
    QString m_recorded; // the address of the page shown, once kept
};

} // namespace zarvo
