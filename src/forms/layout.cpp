#include "layout.h"

#include "controls.h"
#include "twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QSet>
#include <limits>

namespace zarvo::layout {

void registerFontSubstitutes()
{
    // Qt adds each substitute once, however often this runs.
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"), {QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans")});
}

QFont font(const FontSpec &spec)
{
    QFont f(spec.family.isEmpty() ? QStringLiteral("MS Sans Serif") : spec.family);
    f.setPointSizeF(spec.points > 0 ? spec.points : 8.25);
    f.setBold(spec.bold);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

QFont dialogFont()
{
    return font({QStringLiteral("MS Sans Serif"), 8.25, false});
}

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twips::px(left), twips::px(top), twips::px(width), twips::px(height));
}

void setWidthTwips(QWidget *widget, int widthTwips)
{
    if (widthTwips < 0)
        fail(ErrInvalidProperty);
    widget->resize(twips::px(widthTwips), widget->height());
}

void setHeightTwips(QWidget *widget, int heightTwips)
{
    if (heightTwips < 0)
        fail(ErrInvalidProperty);
    widget->resize(widget->width(), twips::px(heightTwips));
}

int bottomTwips(const QWidget *widget)
{
    return twips::fromPx(widget->y()) + twips::fromPx(widget->height());
}

// Text boxes take the whole text they are given, in place of Qt's limit of 32,767 characters.
constexpr int kWholeText = std::numeric_limits<int>::max();

static QWidget *createWidget(QWidget *parent, const Control &c)
{
    switch (c.kind) {
    case Kind::Custom:
        return nullptr;
    case Kind::Label: {
        auto *w = new QLabel(c.text, parent);
        w->setTextFormat(Qt::PlainText);
        w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return w;
    }
    case Kind::TextBox: {
        auto *w = new QLineEdit(c.text, parent);
        w->setMaxLength(kWholeText);
        return w;
    }
    case Kind::Button:
        return new CommandButton(c.text, parent);
    case Kind::PictureButton: {
        auto *w = new QToolButton(parent);
        w->setText(c.text);
        w->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (!c.picture.isEmpty())
            w->setIcon(QIcon(c.picture));
        w->setIconSize(QSize(32, 32));
        return w;
    }
    case Kind::CheckBox:
        return new CheckBox(c.text, parent);
    case Kind::ListBox:
        return new QListWidget(parent);
    case Kind::ComboBox: {
        auto *w = new QComboBox(parent);
        w->setEditable(true);
        w->lineEdit()->setMaxLength(kWholeText);
        w->setInsertPolicy(QComboBox::NoInsert);
        return w;
    }
    case Kind::Frame: {
        auto *w = new QFrame(parent);
        w->setFrameShape(QFrame::NoFrame);
        return w;
    }
    case Kind::Picture: {
        auto *w = new QLabel(parent);
        w->setScaledContents(true);
        if (!c.picture.isEmpty())
            w->setPixmap(QPixmap(c.picture));
        return w;
    }
    }
    return nullptr;
}

Made progressBar(forms::Runtime &, QWidget *parent)
{
    auto *bar = new ProgressBar(parent);
    return {bar, bar};
}

void misfit(const QString &name)
{
    qFatal("Window table: the control \"%s\" does not fit its member or stands twice", qPrintable(name));
}

Made create(forms::Runtime &runtime, QWidget *parent, const Control &c)
{
    Made m{nullptr, nullptr};
    if (c.kind == Kind::Custom) {
        if (!c.make)
            misfit(c.name);
        m = c.make(runtime, parent);
    } else {
        m.widget = createWidget(parent, c);
        m.object = m.widget;
    }
    QWidget *w = m.widget;
    w->setObjectName(c.name);
    if (!c.font.family.isEmpty())
        w->setFont(font(c.font));
    if (!c.toolTip.isEmpty())
        w->setToolTip(c.toolTip);
    place(w, c.left, c.top, c.width, c.height);
    return m;
}

void chainTabOrder(const std::vector<QWidget *> &widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void checkNamesUnique(const std::vector<QString> &names)
{
    QSet<QString> seen;
    for (const QString &name : names) {
        if (seen.contains(name))
            misfit(name);
        seen.insert(name);
    }
}

std::vector<QAction *> buildMenus(QMenuBar *bar, const std::vector<MenuItem> &items)
{
    std::vector<QAction *> actions;
    QMenu *current = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem &item = items[i];
        if (item.level == 0) {
            const bool hasItems = i + 1 < items.size() && items[i + 1].level == 1;
            if (hasItems) {
                current = bar->addMenu(item.caption);
                current->setObjectName(item.name);
                // Every line stands where the table puts it, also as a menu's first entry.
                current->setSeparatorsCollapsible(false);
                current->menuAction()->setObjectName(item.name);
                actions.push_back(current->menuAction());
            } else {
                current = nullptr;
                QAction *a = bar->addAction(item.caption);
                a->setObjectName(item.name);
                actions.push_back(a);
            }
            continue;
        }
        if (!current) {
            actions.push_back(nullptr); // an item without its menu: its member cannot be filled
            continue;
        }
        QAction *a = item.separator ? current->addSeparator() : current->addAction(item.caption);
        a->setObjectName(item.name);
        if (!item.shortcut.isEmpty()) {
            a->setShortcut(item.shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        actions.push_back(a);
    }
    return actions;
}

} // namespace zarvo::layout
