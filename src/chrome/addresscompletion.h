#pragma once
// The list under a browser window's address box while the user types: the kept pages and the
// bookmarks that hold every typed word, best first by frecency, each with its title and
// address and the typed words marked. ↓ and ↑ choose (the box shows the chosen address), a
// click opens the entry, Esc closes the list and gives back the typed text. The list is an
// addition: Enter, Tab and every other key reach the box and its handlers as before, and Enter
// then opens whatever the box holds.

#include "history/historystore.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListView;
class QStandardItemModel;

namespace zarvo {

struct BrowsingHistory;

class AddressCompletion : public QObject
{
    Q_OBJECT
public:
    static constexpr int kShown = 8;

    // box is the address box's edit field, keys the widget that takes its keys (the box, or the
    // combo box around it); open goes to the address in the box, as the window's button does.
    AddressCompletion(QLineEdit *box, QWidget *keys, BrowsingHistory &history, std::function<void()> open);
    ~AddressCompletion() override;

    // The list while it is shown (tests, screenshots); its rows hold the offered entries.
    QListView *list() const { return m_list; }
    bool isShown() const;
    QStringList offered() const; // the offered addresses, in order
    int chosen() const { return m_chosen; }

    // Where the typed words lie in a text: start and length of each match, in order.
    static QList<std::pair<int, int>> marks(const QString &text, const QStringList &words);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeList();
    void typed(const QString &text);
    void choose(int row);
    void hide();
    void place();
    void openRow(int row);

    QPointer<QLineEdit> m_box;
    QPointer<QWidget> m_keys;
    BrowsingHistory &m_history;
    std::function<void()> m_open;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    QList<HistoryStore::Entry> m_entries;
    QStringList m_bookmarks;
    bool m_bookmarksRead = false;
    QString m_typed;
    int m_chosen = -1;
};

} // namespace zarvo
