#pragma once
// Windows are described as data: one table of controls and one of menu items per window,
// turned into widgets by the functions here. Fonts are asked for by their Windows names;
// substitutes from Debian's font packages stand in for them.

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QFont;
class QMenu;
class QMenuBar;
class QWidget;

namespace zarvo::layout {

enum class Kind { Label, TextBox, Button, PictureButton, CheckBox, ListBox, ComboBox, Frame, Picture, ProgressBar };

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
};

// Creates the controls as children of parent, in table order, and returns them by name.
QHash<QString, QWidget *> build(QWidget *parent, const std::vector<Control> &controls);
// Places an existing widget as a table row would.
void place(QWidget *widget, int left, int top, int width, int height);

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

// Builds the menu bar; a menu-bar entry without items becomes a command itself. Returns the
// actions by name (menus by the name of their entry).
QHash<QString, QAction *> buildMenus(QMenuBar *bar, const std::vector<MenuItem> &items);

} // namespace zarvo::layout
