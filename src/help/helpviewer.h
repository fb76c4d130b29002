#pragma once
// HTML Help: a help window of our own that shows a CHM help file. The pages are read from the
// file with chmlib and handed to the engine under a URL scheme of our own ("zarvo-help"), so
// that links between topics, pictures and style sheets inside the file work as they stand.
// Pages that declare no character set are read as Windows-1252, as HTML Help reads them on a
// German Windows.

#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class QWebEngineView;

namespace zarvo {

constexpr int HH_DISPLAY_TOPIC = 0;

// HH_DISPLAY_TOPIC with data 0 shows the file's default topic in the help window (one for the
// whole program, reused) and returns a non-zero value. A file that cannot be read gets a short
// German notice in the help window instead, and the result 0. Other commands do nothing and
// return 0. Without an installed help context (helpcontext.h) nothing is shown.
int HtmlHelpA(QWidget *owner, const QString &path, int command, int data);

namespace helpfile {
class Archive;
}
class HelpContext;

class HelpViewer final : public QWidget
{
    Q_OBJECT
public:
    HelpViewer(HelpContext &context, QWidget *owner = nullptr);
    ~HelpViewer() override;

    // The open help window, or nullptr.
    static HelpViewer *current();

    // Shows the file's default topic and its contents; false, with the notice, when the file
    // cannot be read.
    bool showDefaultTopic(const QString &path);

    QWebEngineView *view() const { return m_view; }
    QTreeWidget *contents() const { return m_contents; }
    // The address of a topic of the open file, as the viewer loads it.
    QUrl topicUrl(const QString &local) const;

private:
    void showNotice(const QString &heading, const QString &path);
    void fillContents();
    void openItem(QTreeWidgetItem *item);
    void followPage(const QUrl &url);
    void updateActions();

    HelpContext &m_context;
    QWebEngineView *m_view;
    QTreeWidget *m_contents;
    QAction *m_back;
    QAction *m_forward;
    QAction *m_home;
    std::shared_ptr<helpfile::Archive> m_archive;
    QString m_host;
};

} // namespace zarvo
