#pragma once
// Windows are described as data: one table of controls and one of menu items per window, each
// row with the member it fills, its settings and its handlers. make() turns a table into the
// window's widgets. Fonts are asked for by their Windows names; substitutes from Debian's font
// packages stand in for them.

#include "core/failure.h"
#include "engine/webengine.h"
#include "forms.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>
#include <vector>

class QAction;
class QFont;
class QMenu;
class QMenuBar;
class QWidget;

namespace zarvo::layout {

enum class Kind { Label, TextBox, Button, PictureButton, CheckBox, ListBox, ComboBox, Frame, Picture, Custom };

// What a control of a custom kind is made of: the widget that the row places, and the object
// that its member holds (the widget itself, or the engine whose view the widget is).
struct Made
{
    QWidget *widget;
    QObject *object;
};
// A factory gets the runtime of the window whose table it stands in.
using Factory = Made (*)(forms::Runtime &runtime, QWidget *parent);

struct FontSpec
{
    QString family; // empty: the window's font
    double points = 0;
    bool bold = false;
};

struct Control
{
    QString name;
    Kind kind;
    QString text;
    int left, top, width, height; // twips
    FontSpec font;
    QString toolTip;
    QString picture; // resource path for pictures and picture buttons
    Factory make = nullptr; // for Kind::Custom
};

// Places an existing widget as a table row would.
void place(QWidget *widget, int left, int top, int width, int height);
// Sizes a control as a resize handler does: a size it cannot take (negative, when the window is
// made very small) fails with error 380, and the control keeps the size it had.
void setWidthTwips(QWidget *widget, int widthTwips);
void setHeightTwips(QWidget *widget, int heightTwips);
// The control's bottom edge in its parent, in twips.
int bottomTwips(const QWidget *widget);

// Factories of the custom kinds that more than one window uses.
// The web engine: its member is the engine, the row places its view.
inline Made engineView(forms::Runtime &runtime, QWidget *parent)
{
    WebEngine *engine = runtime.createWebEngine(parent);
    return {engine->widget(), engine};
}
Made progressBar(forms::Runtime &runtime, QWidget *parent); // a ProgressBar from 0 to 100 without its text

QFont font(const FontSpec &spec);
// The system's default dialog font: MS Sans Serif 8.25.
QFont dialogFont();
// Registers the substitutes once; call before the first window is built.
void registerFontSubstitutes();

struct MenuItem
{
    QString name;     // empty for a separator line
    QString caption;  // with its '&'
    int level;        // 0: a menu-bar entry, 1: an item in the menu above it
    QKeySequence shortcut = {};
    bool separator = false;
};

// Stops the program: a table row names a control whose kind does not fit its member, or a name
// stands twice in a table.
[[noreturn]] void misfit(const QString &name);

// A row of a window's table: a control or a menu item, the member of window W it fills, and
// what is done with it once every row is made (settings, then the handlers that connect each
// event to a member function through the failure dispatcher).
template<class W, class Item>
struct Bound : Item
{
    using Step = std::function<void(W &, QObject *)>;
    Step bind;
    std::vector<Step> steps;

    // The row fills the member; a control whose kind does not fit the member's type stops the
    // program at the window's first construction, with the row's name.
    template<class T>
    Bound(Item item, T *W::*member)
        : Item(std::move(item))
        , bind([member, name = this->name](W &w, QObject *o) { w.*member = checked<T>(o, name); })
    {
    }
    // For a member that is no plain pointer (an element of a control array).
    Bound(Item item, Step binder)
        : Item(std::move(item))
        , bind(std::move(binder))
    {
    }

    // Settings: called with the window once all its controls are there.
    template<class F>
    Bound with(F settings) &&
    {
        steps.push_back([settings](W &w, QObject *) { settings(w); });
        return std::move(*this);
    }

    // A handler: the control's signal calls a member function of the window (or a function
    // taking the window), with the signal's arguments when it takes them.
    template<class Sender, class... Args, class Handler>
    Bound on(void (Sender::*signal)(Args...), Handler handler) &&
    {
        steps.push_back([signal, handler, name = this->name](W &w, QObject *o) {
            QObject::connect(checked<Sender>(o, name), signal, &w, [&w, handler](Args... args) {
                dispatch([&] {
                    if constexpr (std::is_invocable_v<Handler, W &, Args...>)
                        std::invoke(handler, w, args...);
                    else
                        std::invoke(handler, w);
                });
            });
        });
        return std::move(*this);
    }

    template<class T>
    static T *checked(QObject *object, const QString &name)
    {
        auto *typed = dynamic_cast<T *>(object);
        if (!typed)
            misfit(name);
        return typed;
    }
};

template<class W>
using Row = Bound<W, Control>;
template<class W>
using MenuRow = Bound<W, MenuItem>;

// Creates one control as a child of parent and places it as its row says; a custom kind's
// factory gets runtime.
Made create(forms::Runtime &runtime, QWidget *parent, const Control &row);
// Chains the focusable ones among widgets in the order given.
void chainTabOrder(const std::vector<QWidget *> &widgets);
void checkNamesUnique(const std::vector<QString> &names);

// Builds the menu bar; a menu-bar entry without items becomes a command itself. Returns the
// actions in row order (a menu's action for its entry).
std::vector<QAction *> buildMenus(QMenuBar *bar, const std::vector<MenuItem> &items);

namespace detail {
template<class W, class Item>
void complete(W &window, const std::vector<Bound<W, Item>> &table, const std::vector<QObject *> &made)
{
    std::vector<QString> names;
    for (size_t i = 0; i < table.size(); ++i) {
        names.push_back(table[i].name);
        table[i].bind(window, made[i]);
    }
    checkNamesUnique(names);
    for (size_t i = 0; i < table.size(); ++i)
        for (const auto &step : table[i].steps)
            step(window, made[i]);
}
} // namespace detail

// Makes the window's controls as children of parent in row order, which is also the order of
// the tab key, fills their members and connects their handlers.
template<class W>
void make(W &window, QWidget *parent, const std::vector<Row<W>> &table)
{
    std::vector<QObject *> made;
    std::vector<QWidget *> widgets;
    for (const Control &row : table) {
        const Made m = create(window.runtime(), parent, row);
        made.push_back(m.object);
        widgets.push_back(m.widget);
    }
    detail::complete(window, table, made);
    chainTabOrder(widgets);
}

// The same for the window's menu bar.
template<class W>
void make(W &window, QMenuBar *bar, const std::vector<MenuRow<W>> &table)
{
    const std::vector<QAction *> actions = buildMenus(bar, std::vector<MenuItem>(table.begin(), table.end()));
    detail::complete(window, table, std::vector<QObject *>(actions.begin(), actions.end()));
}

} // namespace zarvo::layout
