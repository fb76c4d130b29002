#pragma once
// The zoom of one browser window: in the steps a browser user knows, from 25 % to 500 %. A new
// level shows for a moment where the window shows the page title, then the title comes back.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace zarvo {

class WebEngine;

class PageZoom : public QObject
{
    Q_OBJECT
public:
    // read and write reach the place that shows the page title.
    PageZoom(WebEngine *engine, std::function<QString()> read, std::function<void(const QString &)> write,
             QObject *parent);

    static const QList<int> &steps(); // percent, ascending
    static QString levelText(int percent);
    // How long a new level shows before the title comes back.
    static constexpr int kShowMs = 1500;

    int percent() const;
    void zoomIn();
    void zoomOut();
    void reset();

    // Ctrl+wheel over the page zooms; the filter watches the view and whatever it puts inside.
    void watchWheel(QWidget *view);

signals:
    void titleRestored();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(int percent);

    QPointer<WebEngine> m_engine;
    std::function<QString()> m_read;
    std::function<void(const QString &)> m_write;
    QTimer *m_restore;
    QString m_saved; // the title while the level shows
    QString m_shown; // the level text shown
};

} // namespace zarvo
