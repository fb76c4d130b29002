#include "addresscompletion.h"

#include "browsinghistory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace zarvo {

namespace {

constexpr int kAddressRole = Qt::UserRole;
constexpr int kTitleRole = Qt::UserRole + 1;
constexpr int kWordsRole = Qt::UserRole + 2;

// Draws title and address on two lines, the typed words in bold: the texts are laid out as
// plain text with formats of our own, never read as markup.
class EntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), 2 * option.fontMetrics.height() + 6};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
        const QStringList words = index.data(kWordsRole).toStringList();
        const int line = option.fontMetrics.height();
        const QRect inner = option.rect.adjusted(6, 3, -6, -3);
        painter->save();
        painter->setClipRect(inner);
        QString title = index.data(kTitleRole).toString();
        const QString address = index.data(kAddressRole).toString();
        if (title.isEmpty())
            title = address;
        drawLine(painter, option, title, words, inner.topLeft(), option.palette.color(role));
        QColor muted = option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        drawLine(painter, option, address, words, inner.topLeft() + QPoint(0, line), muted);
        painter->restore();
    }

private:
    static void drawLine(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
                         const QStringList &words, QPoint at, const QColor &color)
    {
        QTextLayout layout(text, option.font);
        QList<QTextLayout::FormatRange> formats;
        for (const auto &[start, length] : AddressCompletion::marks(text, words)) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            bold.setFontUnderline(true);
            formats.append({start, length, bold});
        }
        layout.setFormats(formats);
        QTextOption plain;
        plain.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(plain);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        if (textLine.isValid())
            textLine.setLineWidth(100000);
        layout.endLayout();
        painter->setPen(color);
        layout.draw(painter, at);
    }
};

} // namespace

AddressCompletion::AddressCompletion(QLineEdit *box, QWidget *keys, BrowsingHistory &history, std::function<void()> open)
    : QObject(box)
    , m_box(box)
    , m_keys(keys)
    , m_history(history)
    , m_open(std::move(open))
{
    // Only what the user types opens the list; an address the window shows does not.
    connect(box, &QLineEdit::textEdited, this, &AddressCompletion::typed);
    keys->installEventFilter(this);
    if (keys != box)
        box->installEventFilter(this);
}

// The list's window is made when it is first needed, not with every browser window.
void AddressCompletion::makeList()
{
    if (m_list)
        return;
    m_list = new QListView;
    m_model = new QStandardItemModel(m_list);
    // A window of its own over the page that never takes the focus: the keys stay in the box.
    m_list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_list->setAttribute(Qt::WA_ShowWithoutActivating);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setObjectName(QStringLiteral("addressCompletion"));
    m_list->setAccessibleName(QStringLiteral("Vorschläge"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new EntryDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
}

AddressCompletion::~AddressCompletion()
{
    delete m_list;
}

bool AddressCompletion::isShown() const
{
    return m_list && m_list->isVisible();
}

QStringList AddressCompletion::offered() const
{
    QStringList addresses;
    for (const auto &entry : m_entries)
        addresses.append(entry.address);
    return addresses;
}

QList<std::pair<int, int>> AddressCompletion::marks(const QString &text, const QStringList &words)
{
    QList<std::pair<int, int>> found;
    for (const QString &word : words) {
        for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
            found.append({int(at), int(word.size())});
    }
    std::sort(found.begin(), found.end());
    // Overlapping matches become one.
    QList<std::pair<int, int>> merged;
    for (const auto &[start, length] : found) {
        if (!merged.isEmpty() && start <= merged.last().first + merged.last().second)
            merged.last().second = std::max(merged.last().second, start + length - merged.last().first);
        else
            merged.append({start, length});
    }
    return merged;
}

void AddressCompletion::typed(const QString &text)
{
    m_typed = text;
    m_chosen = -1;
    if (!m_bookmarksRead) {
        // Read once while the user types into the box, not at every key.
        m_bookmarks = m_history.bookmarks ? m_history.bookmarks() : QStringList();
        m_bookmarksRead = true;
    }
    m_entries = m_history.store.matches(text, kShown, m_bookmarks);
    if (m_entries.isEmpty()) {
        hide();
        return;
    }
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    makeList();
    m_model->clear();
    for (const auto &entry : m_entries) {
        auto *item = new QStandardItem;
        item->setData(entry.address, kAddressRole);
        item->setData(entry.title, kTitleRole);
        item->setData(words, kWordsRole);
        item->setData(entry.title.isEmpty() ? entry.address : entry.title + QStringLiteral(" – ") + entry.address,
                      Qt::AccessibleTextRole);
        m_model->appendRow(item);
    }
    place();
    m_list->show();
    m_list->raise();
}

void AddressCompletion::place()
{
    if (!m_box || !m_list)
        return;
    const int rows = m_model->rowCount();
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : 2 * m_box->fontMetrics().height() + 6;
    const int width = std::max(m_box->width(), 480);
    m_list->setFixedSize(width, rows * rowHeight + 2 * m_list->frameWidth());
    m_list->move(m_box->mapToGlobal(QPoint(0, m_box->height())));
}

void AddressCompletion::choose(int row)
{
    m_chosen = row;
    if (!m_box || !m_list)
        return;
    if (row < 0) {
        m_list->clearSelection();
        m_box->setText(m_typed);
        return;
    }
    m_list->setCurrentIndex(m_model->index(row, 0));
    m_box->setText(m_entries.at(row).address);
}

void AddressCompletion::hide()
{
    if (m_list)
        m_list->hide();
    m_chosen = -1;
    m_bookmarksRead = false;
}

void AddressCompletion::openRow(int row)
{
    if (row < 0 || row >= m_entries.size() || !m_box)
        return;
    m_box->setText(m_entries.at(row).address);
    hide();
    if (m_open)
        m_open();
}

bool AddressCompletion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == m_box) {
        hide();
        return false;
    }
    if (watched != m_keys || !isShown())
        return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Esc closes the list before the window's own Esc (stop loading) may run.
    if (event->type() == QEvent::ShortcutOverride) {
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        event->accept();
        return true;
    }
    const int rows = int(m_entries.size());
    switch (key->key()) {
    case Qt::Key_Down:
        choose(m_chosen + 1 >= rows ? -1 : m_chosen + 1);
        return true;
    case Qt::Key_Up:
        choose(m_chosen < 0 ? rows - 1 : m_chosen - 1);
        return true;
    case Qt::Key_Escape:
        if (m_chosen >= 0 && m_box)
            m_box->setText(m_typed);
        hide();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The box holds the chosen address (or the typed text); the key goes on as ever.
        hide();
        return false;
    default:
        return false;
    }
}

} // namespace zarvo
