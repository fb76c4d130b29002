#include "plaintooltip.h"

#include <QEvent>
#include <QTextDocument>
#include <QWidget>

namespace zarvo {
namespace {

class PlainToolTip final : public QObject
{
public:
    explicit PlainToolTip(QWidget *view)
        : QObject(view)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTipChange || watched != parent())
            return false;
        auto *view = static_cast<QWidget *>(watched);
        const QString tip = view->toolTip();
        // Our own escaped text comes back here once it is set: it is markup of ours.
        if (tip.isEmpty() || tip == m_escaped)
            return false;
        m_escaped = Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal);
        view->setToolTip(m_escaped);
        return false;
    }

private:
    QString m_escaped;
};

} // namespace

void keepToolTipsPlain(QWidget *view)
{
    new PlainToolTip(view);
}

} // namespace zarvo
