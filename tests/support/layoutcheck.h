#pragma once
// A window's controls compared with a table of the places, sizes, texts and fonts they must
// have, written out in the test: a wrong number in the window's own table shows here.

#include "forms/twips.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <optional>

namespace zarvo::test {

struct ExpectedFont
{
    QString family;
    double points;
    bool bold = false;
};

// The system's default dialog font, which a window and its controls have unless a control
// has a font of its own.
inline ExpectedFont windowFont()
{
    return {QStringLiteral("MS Sans Serif"), 8.25};
}

struct ExpectedControl
{
    QString name;
    int left, top, width, height; // twips, in the control's parent
    std::optional<QString> text;  // the caption or text shown; none where the control has none
    std::optional<ExpectedFont> font; // none where no font is given for it
};

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips::px(left), twips::px(top), twips::px(width), twips::px(height));
}

inline QString describe(const QRect &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QString textOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    return QString();
}

// Compares every row with the child of parent that has its name. After a mismatch the test has
// failed (QTest::currentTestFailed()) and the message names the control.
inline void compareControls(const QWidget *parent, const QList<ExpectedControl> &table)
{
    for (const ExpectedControl &row : table) {
        const QWidget *widget = parent->findChild<QWidget *>(row.name);
        QVERIFY2(widget, qPrintable(row.name + QStringLiteral(": no such control")));
        const QRect expected = twipsRect(row.left, row.top, row.width, row.height);
        QVERIFY2(widget->geometry() == expected,
                 qPrintable(QStringLiteral("%1 lies at %2 instead of %3")
                                .arg(row.name, describe(widget->geometry()), describe(expected))));
        if (row.text) {
            QVERIFY2(textOf(widget) == *row.text,
                     qPrintable(QStringLiteral("%1 shows \"%2\" instead of \"%3\"").arg(row.name, textOf(widget), *row.text)));
        }
        if (row.font) {
            const QFont f = widget->font();
            QVERIFY2(f.family() == row.font->family && f.pointSizeF() == row.font->points && f.bold() == row.font->bold
                         && !f.italic() && !f.underline(),
                     qPrintable(QStringLiteral("%1 has the font %2 %3%4 instead of %5 %6%7")
                                    .arg(row.name, f.family())
                                    .arg(f.pointSizeF())
                                    .arg(f.bold() ? QStringLiteral(" bold") : QString())
                                    .arg(row.font->family)
                                    .arg(row.font->points)
                                    .arg(row.font->bold ? QStringLiteral(" bold") : QString())));
        }
    }
}

} // namespace zarvo::test
