#pragma once
// "Verlauf": the visits kept, by day (Heute, Gestern, then the dates), newest first, with a
// search field; an entry opens in the window the list was opened from. "Entfernen" removes the
// chosen visits, "Verlauf löschen…" the last hour's, today's or all.

#include "history/historystore.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zarvo {

class HistoryWindow : public QWidget
{
    Q_OBJECT
public:
    using Open = std::function<void(const QString &address)>;
    // open navigates the window the list belongs to; owner is that window.
    HistoryWindow(HistoryStore &store, QWidget *owner, Open open);

    enum class Range { LastHour, Today, All };
    // The time from which a range removes (ms since the epoch; 0 for all).
    static qint64 rangeStart(Range range, qint64 now);
    // The heading of a day's visits.
    static QString dayHeading(const QDate &day, const QDate &today);

    QLineEdit *search() const { return m_search; }
    QTreeWidget *list() const { return m_list; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *clearButton() const { return m_clear; }
    // The range question of "Verlauf löschen…", while it is open.
    QDialog *clearDialog() const { return m_clearDialog; }

    // Refills the list from the store; done once the store has answered.
    void refresh();
    void clear(Range range);

signals:
    void refreshed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill(const QList<HistoryStore::Visit> &visits);
    void openCurrent();
    void removeChosen();
    void askRange();

    QPointer<HistoryStore> m_store;
    QPointer<QWidget> m_owner;
    Open m_openAddress;
    QLineEdit *m_search;
    QTreeWidget *m_list;
    QPushButton *m_open;
    QPushButton *m_remove;
    QPushButton *m_clear;
    QPushButton *m_close;
    QPointer<QDialog> m_clearDialog;
    int m_generation = 0; // answers to an earlier search are dropped
};

} // namespace zarvo
