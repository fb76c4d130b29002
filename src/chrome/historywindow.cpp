#include "historywindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zarvo {

namespace {
constexpr int kIdRole = Qt::UserRole;
constexpr int kAddressRole = Qt::UserRole + 1;
} // namespace

HistoryWindow::HistoryWindow(HistoryStore &store, QWidget *owner, Open open)
    : QWidget(owner, Qt::Window)
    , m_store(&store)
    , m_owner(owner)
    , m_openAddress(std::move(open))
    , m_search(new QLineEdit(this))
    , m_list(new QTreeWidget(this))
    , m_open(new QPushButton(QStringLiteral("Ö&ffnen"), this))
    , m_remove(new QPushButton(QStringLiteral("&Entfernen"), this))
    , m_clear(new QPushButton(QStringLiteral("Verlauf &löschen…"), this))
    , m_close(new QPushButton(QStringLiteral("&Schließen"), this))
{
    setObjectName(QStringLiteral("historyWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Verlauf"));
    resize(640, 480);

    auto *searchLabel = new QLabel(QStringLiteral("S&uchen:"), this);
    searchLabel->setBuddy(m_search);
    m_search->setAccessibleName(QStringLiteral("Verlauf durchsuchen"));
    m_search->setPlaceholderText(QStringLiteral("Adresse oder Titel"));
    m_search->setClearButtonEnabled(true);
    m_list->setAccessibleName(QStringLiteral("Besuchte Seiten"));
    m_list->setHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Adresse"), QStringLiteral("Zeit")});
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    m_list->setColumnWidth(1, 260);
    m_list->setColumnWidth(2, 60);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &HistoryWindow::refresh);
    // A double-click or Enter on an entry.
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { openCurrent(); });
    connect(m_open, &QPushButton::clicked, this, &HistoryWindow::openCurrent);
    connect(m_remove, &QPushButton::clicked, this, &HistoryWindow::removeChosen);
    connect(m_clear, &QPushButton::clicked, this, &HistoryWindow::askRange);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(&store, &HistoryStore::changed, this, &HistoryWindow::refresh);
    // The owner going takes the list along: its entries would open nowhere.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QWidget::close);
    refresh();
}

qint64 HistoryWindow::rangeStart(Range range, qint64 now)
{
    switch (range) {
    case Range::LastHour:
        return now - 3600LL * 1000;
    case Range::Today:
        return QDateTime(QDateTime::fromMSecsSinceEpoch(now).date(), QTime(0, 0)).toMSecsSinceEpoch();
    case Range::All:
        break;
    }
    return 0;
}

QString HistoryWindow::dayHeading(const QDate &day, const QDate &today)
{
    if (day == today)
        return QStringLiteral("Heute");
    if (day == today.addDays(-1))
        return QStringLiteral("Gestern");
    return QLocale(QLocale::German, QLocale::Germany).toString(day, QStringLiteral("dddd, d. MMMM yyyy"));
}

void HistoryWindow::refresh()
{
    if (!m_store)
        return;
    const int generation = ++m_generation;
    QPointer<HistoryWindow> self = this;
    m_store->visits(m_search->text(), [self, generation](const QList<HistoryStore::Visit> &visits) {
        if (self && generation == self->m_generation)
            self->fill(visits);
    });
}

void HistoryWindow::fill(const QList<HistoryStore::Visit> &visits)
{
    m_list->clear();
    const QDate today = QDate::currentDate();
    QTreeWidgetItem *day = nullptr;
    QDate dayShown;
    for (const HistoryStore::Visit &visit : visits) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(visit.time);
        if (!day || when.date() != dayShown) {
            dayShown = when.date();
            day = new QTreeWidgetItem(m_list, {dayHeading(dayShown, today)});
            day->setFlags(Qt::ItemIsEnabled);
            day->setFirstColumnSpanned(true);
            day->setExpanded(true);
        }
        // Item texts are shown as they are: a page's title is no markup here.
        auto *item = new QTreeWidgetItem(day, {visit.title.isEmpty() ? visit.address : visit.title, visit.address,
                                               when.toString(QStringLiteral("HH:mm"))});
        item->setData(0, kIdRole, visit.id);
        item->setData(0, kAddressRole, visit.address);
        item->setToolTip(1, visit.address.toHtmlEscaped());
    }
    emit refreshed();
}

void HistoryWindow::openCurrent()
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item || item->data(0, kAddressRole).toString().isEmpty() || !m_owner || !m_openAddress)
        return;
    m_openAddress(item->data(0, kAddressRole).toString());
}

void HistoryWindow::removeChosen()
{
    QList<qint64> ids;
    for (QTreeWidgetItem *item : m_list->selectedItems())
        if (!item->data(0, kAddressRole).toString().isEmpty())
            ids.append(item->data(0, kIdRole).toLongLong());
    if (!ids.isEmpty() && m_store)
        m_store->removeVisits(ids);
}

void HistoryWindow::clear(Range range)
{
    if (m_store)
        m_store->removeSince(rangeStart(range, QDateTime::currentMSecsSinceEpoch()));
}

void HistoryWindow::askRange()
{
    if (m_clearDialog) {
        m_clearDialog->activateWindow();
        return;
    }
    auto *dialog = new QDialog(this);
    m_clearDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Verlauf löschen"));
    auto *label = new QLabel(QStringLiteral("&Zeitraum:"), dialog);
    auto *range = new QComboBox(dialog);
    range->setObjectName(QStringLiteral("range"));
    range->setAccessibleName(QStringLiteral("Zeitraum"));
    range->addItems({QStringLiteral("Letzte Stunde"), QStringLiteral("Heute"), QStringLiteral("Alles")});
    label->setBuddy(range);
    auto *box = new QDialogButtonBox(dialog);
    box->addButton(QStringLiteral("&Löschen"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(dialog);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(range);
    layout->addLayout(row);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, range] { clear(Range(range->currentIndex())); });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void HistoryWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && m_list->hasFocus()) {
        removeChosen();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zarvo
