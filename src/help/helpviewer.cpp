/*
 * Shows a help file in a window with a contents tree beside a web view. HtmlHelpA gets the shared
 * window from the help context and has showDefaultTopic open the file, register it with the
 * context's pages under a fresh host and load its start topic. topicUrl turns the file's own
 * addresses into addresses on that host, for the tree, the home button and the start topic alike.
 * A changed address comes back through followPage, which refreshes the buttons and selects the
 * matching entry. A non-empty m_host means that a file is registered and has to be dropped again.
 */
#include "helpviewer.h"

#include "chmarchive.h"
#include "helpcontext.h"
#include "contents.h"
#include "core/appinfo.h"
#include "engine/htmlpage.h"
#include "qtengine/plaintooltip.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <optional>

namespace zarvo {
namespace {

// Adds the entries below parent, nested as they are.
void addContents(QTreeWidgetItem *parent, const QList<helpfile::ContentsEntry> &entries)
{
    for (const helpfile::ContentsEntry &entry : entries) {
        // Constructing with a parent appends the item, so the file's order is kept. The role holds
        // the address as the file writes it; topicUrl resolves it on use.
        auto *item = new QTreeWidgetItem(parent, {entry.name});
        item->setData(0, Qt::UserRole, entry.local);
        addContents(item, entry.children);
    }
}

} // namespace

HelpViewer::HelpViewer(HelpContext &context, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_view(new QWebEngineView(this))
    , m_contents(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("helpViewer"));
    // Closing destroys the window, which clears the context's QPointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(appinfo::title() + QStringLiteral(" - Hilfe"));
    resize(900, 640);

    // The page is a child of the view, so deleting the view in the destructor takes the page
    // along.
    auto *page = new QWebEnginePage(m_context.profile(), m_view);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    m_view->setPage(page);
    keepToolTipsPlain(m_view); // a help file is a page too

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    auto icon = [this](const char *themeName, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QLatin1String(themeName), style()->standardIcon(fallback));
    };
    m_back = bar->addAction(icon("go-previous", QStyle::SP_ArrowBack), QStringLiteral("Zurück"));
    m_forward = bar->addAction(icon("go-next", QStyle::SP_ArrowForward), QStringLiteral("Vorwärts"));
    // The help's start topic: the program's own icon, as the style's "home" is a folder.
    m_home = bar->addAction(QIcon::fromTheme(QStringLiteral("go-home"), QIcon(QStringLiteral(":/images/zarvo.png"))),
                            QStringLiteral("Startseite"));
    connect(m_back, &QAction::triggered, m_view, &QWebEngineView::back);
    connect(m_forward, &QAction::triggered, m_view, &QWebEngineView::forward);
    connect(m_home, &QAction::triggered, this, [this] {
        if (m_archive)
            m_view->load(topicUrl(m_archive->defaultTopic()));
    });

    m_contents->setHeaderHidden(true);
    m_contents->setRootIsDecorated(true);
    connect(m_contents, &QTreeWidget::itemActivated, this, &HelpViewer::openItem);
    connect(m_contents, &QTreeWidget::itemClicked, this, &HelpViewer::openItem);
    connect(m_view, &QWebEngineView::urlChanged, this, &HelpViewer::followPage);

    auto *split = new QSplitter(this);
    split->addWidget(m_contents);
    split->addWidget(m_view);
    split->setStretchFactor(1, 1);
    // 230 + 670 fill the window's initial 900 pixels; the stretch factor gives added width to the
    // page.
    split->setSizes({230, 670});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(split, 1);
    updateActions();
}

HelpViewer::~HelpViewer()
{
    if (!m_host.isEmpty())
        m_context.pages().drop(m_host);
    // The page goes before the profile it belongs to.
    delete m_view;
}

HelpViewer *HelpViewer::current()
{
    return helpContext() ? helpContext()->viewer() : nullptr;
}

QUrl HelpViewer::topicUrl(const QString &local) const
{
    QString topic = local;
    // Addresses into a help file ("ms-its:file.chm::/page.htm") point into this one.
    const qsizetype inside = topic.indexOf(QLatin1String("::"));
    // In "ms-its:file.chm::/page.htm" the mark is at 15, so mid(17) leaves "/page.htm", which
    // becomes /page.htm on the current host.
    if (inside >= 0)
        topic = topic.mid(inside + 2);
    const QUrl target(topic);
    // An address with a scheme and no "::", such as a mailto: one, leads out of the file and is
    // returned unchanged.
    if (!target.scheme().isEmpty() && inside < 0)
        return target;
    QUrl base;
    base.setScheme(QString::fromLatin1(kHelpScheme));
    base.setHost(m_host);
    base.setPath(QStringLiteral("/"));
    return base.resolved(QUrl(topic.startsWith(QLatin1Char('/')) ? topic.mid(1) : topic));
}

bool HelpViewer::showDefaultTopic(const QString &path)
{
    // The previous file is let go before the new one is tried, so a failure below leaves no host,
    // no archive and an empty tree. The archive is shared with the pages, so both the drop and the
    // reset are needed to release it.
    if (!m_host.isEmpty())
        m_context.pages().drop(m_host);
    m_host.clear();
    m_archive.reset();
    m_contents->clear();
    setWindowTitle(appinfo::title() + QStringLiteral(" - Hilfe"));

    if (!QFileInfo::exists(path)) {
        showNotice(QStringLiteral("Die Hilfedatei wurde nicht gefunden."), path);
        return false;
    }
    m_archive = helpfile::Archive::open(path);
    if (!m_archive) {
        showNotice(QStringLiteral("Die Hilfedatei kann nicht gelesen werden."), path);
        return false;
    }
    m_host = m_context.nextHost();
    m_context.pages().put(m_host, m_archive);
    if (!m_archive->title().isEmpty())
        setWindowTitle(m_archive->title());
    // By now the host is registered, which topicUrl and the engine's requests rely on. The tree is
    // filled before the load so that followPage finds the start topic in it.
    fillContents();
    m_view->load(topicUrl(m_archive->defaultTopic()));
    return true;
}

void HelpViewer::showNotice(const QString &heading, const QString &path)
{
    // The tree stays hidden until fillContents shows it again for a file that has contents.
    m_contents->hide();
    m_view->setHtml(QString::fromUtf8(noticePage(
        QStringLiteral("Hilfe nicht verfügbar"),
        htmlpage::escaped(heading) + QStringLiteral("<br><br><code>") + htmlpage::escaped(QDir::toNativeSeparators(path))
            + QStringLiteral("</code>"))));
}

void HelpViewer::fillContents()
{
    m_contents->clear();
    // A file that names no contents, or whose contents cannot be read, leaves the tree empty, and
    // the last line here then hides it.
    const std::optional<QByteArray> sitemap =
        m_archive->contentsFile().isEmpty() ? std::nullopt : m_archive->read(m_archive->contentsFile());
    if (sitemap)
        addContents(m_contents->invisibleRootItem(), helpfile::parseContents(helpfile::decodePage(*sitemap)));
    // The icon depends on whether an item has children, so this pass runs once the whole tree is
    // built.
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it)
        (*it)->setIcon(0, style()->standardIcon((*it)->childCount() > 0 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    m_contents->expandAll();
    m_contents->setVisible(m_contents->topLevelItemCount() > 0);
}

void HelpViewer::openItem(QTreeWidgetItem *item)
{
    const QString local = item ? item->data(0, Qt::UserRole).toString() : QString();
    // An entry without an address is a mere heading; clicking it loads nothing.
    if (!local.isEmpty())
        m_view->load(topicUrl(local));
}

void HelpViewer::followPage(const QUrl &url)
{
    updateActions();
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        const QString local = (*it)->data(0, Qt::UserRole).toString();
        // Only the paths are compared, without regard to case, so a jump to an anchor within a
        // topic keeps its entry selected. The first match in tree order wins; without a match the
        // selection stays as it was.
        if (!local.isEmpty() && topicUrl(local).path().compare(url.path(), Qt::CaseInsensitive) == 0) {
            const QSignalBlocker quiet(m_contents);
            m_contents->setCurrentItem(*it);
            return;
        }
    }
}

void HelpViewer::updateActions()
{
    m_back->setEnabled(m_view->history()->canGoBack());
    m_forward->setEnabled(m_view->history()->canGoForward());
    m_home->setEnabled(m_archive != nullptr);
}

int HtmlHelpA(QWidget *owner, const QString &path, int command, int data)
{
    if (command != HH_DISPLAY_TOPIC || data != 0)
        return 0;
    HelpContext *context = helpContext();
    if (!context)
        return 0;
    HelpViewer *viewer = context->openViewer(owner);
    const bool shown = viewer->showDefaultTopic(path);
    // The window is shown after a failure too, as it then holds the notice. A reused one may lie
    // behind others, hence the raise and the activation.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return shown ? 1 : 0;
}

} // namespace zarvo
