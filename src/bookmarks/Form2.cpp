#include "Form2.h"

#include "files/bookmarkfile.h"
#include "chrome/windows.h"
#include "core/failure.h"
#include "forms/ui.h"
#include "engine/webengine.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace zarvo {

using layout::Kind;
using Row = layout::Row<Form2>;

namespace {
constexpr auto clicked = &QAbstractButton::clicked;
} // namespace

const std::vector<Row> &Form2::controlTable()
{
    // In the order of the tab key; the label takes no focus.
    static const std::vector<Row> table = {
        Row({QStringLiteral("List1"), Kind::ListBox, {}, 720, 240, 5415, 3765, {}, {}, {}}, &Form2::List1)
            .with([](Form2 &w) {
                // A double-click anywhere in the list counts, also below the last entry.
                w.List1->viewport()->installEventFilter(&w);
                w.List1->setSelectionMode(QAbstractItemView::SingleSelection);
                // Every row is one line of text: this keeps a list of many thousand entries quick.
                w.List1->setUniformItemSizes(true);
                w.List1->setFocus();
            }),
        Row({QStringLiteral("Command1"), Kind::Button, QStringLiteral("Hinzufügen"), 6480, 600, 1095, 615, {}, {}, {}},
            &Form2::Command1)
            .on(clicked, &Form2::Command1_Click),
        Row({QStringLiteral("Command2"), Kind::Button, QStringLiteral("Entfernen"), 6480, 1440, 1095, 375, {}, {}, {}},
            &Form2::Command2)
            .on(clicked, &Form2::Command2_Click),
        Row({QStringLiteral("Label1"), Kind::Label,
             QStringLiteral("Um Änderungen zu speichern unbedingt vor dem Schliessen \"Speichern\" klicken!"), 6480, 1920,
             1095, 975, {QStringLiteral("MS Serif"), 6.75, false}, {}, {}},
            &Form2::Label1)
            .with([](Form2 &w) { w.Label1->setWordWrap(true); }),
        Row({QStringLiteral("Command3"), Kind::Button, QStringLiteral("Speichern"), 6480, 3000, 1095, 375, {}, {}, {}},
            &Form2::Command3)
            .on(clicked, &Form2::Command3_Click),
        Row({QStringLiteral("Command4"), Kind::Button, QStringLiteral("Schliessen"), 6480, 3600, 1095, 375, {}, {}, {}},
            &Form2::Command4)
            .on(clicked, &Form2::Command4_Click),
    };
    return table;
}

Form2::Form2(forms::Runtime &runtime, const core::FileLayer &disk)
    : Form(runtime)
    , m_bookmarkFile(disk)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Lesezeichen"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(layout::dialogFont());
    layout::make(*this, client(), controlTable());
    setFixedClientSize(7770, 4215);
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!List1 || watched != List1->viewport()
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick))
        return Form::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
        dispatch([this] { List1_DblClick(); });
    // A click below the last entry keeps the selection, so that a double-click there opens
    // the selected entry (the list would otherwise clear it when the button comes up).
    return !List1->indexAt(mouse->position().toPoint()).isValid();
}

int Form2::ListIndex() const
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    return selected.isEmpty() ? -1 : List1->row(selected.first());
}

QStringList Form2::entries() const
{
    QStringList out;
    out.reserve(List1->count());
    for (int i = 0; i < List1->count(); ++i)
        out.append(List1->item(i)->text());
    return out;
}

// Failure handling: jump to the end, which warns and then shows the dialog with what was read.
void Form2::Form_Load()
{
    QStringList read;
    const int failure = runToEnd([&] { m_bookmarkFile.ReadBookmarkFile(read); });
    // The list takes every entry of the file, also beyond 32,767, so that "Speichern" cannot
    // drop any.
    List1->addItems(read);
    if (failure != 0) {
        runtime().ui.boxes().messageBox(QStringLiteral("Fehler, Lesezeichendatei konnte nicht geöffnet werden. Eventuell ist sie "
                                       "noch nicht vorhanden oder nicht verfügbar."),
                        QStringLiteral("Achtung"), MsgIcon::Warning);
        Show();
    }
}

void Form2::Command1_Click()
{
    List1->addItem(Tag);
}

// Failure handling: jump to the end, which beeps.
void Form2::Command2_Click()
{
    const int failure = runToEnd([&] {
        const int index = ListIndex();
        if (index < 0 || index >= List1->count())
            fail(ErrInvalidCall);
        delete List1->takeItem(index);
        // As after any removal, no entry is selected: a second "Entfernen" needs a new choice.
        List1->clearSelection();
    });
    if (failure != 0)
        runtime().ui.boxes().beep();
}

// Failure handling: jump to the end, which shows the number.
void Form2::Command3_Click()
{
    const int failure = runToEnd([&] { m_bookmarkFile.WriteBookmarkFile(entries()); });
    if (failure != 0)
        runtime().ui.boxes().messageBox(QStringLiteral("Fehler! Fehlernummer: ") + QString::number(failure), QStringLiteral("Achtung"),
                        MsgIcon::Error);
}

void Form2::Command4_Click()
{
    Unload();
}

// Always the start-up main window, whichever window opened the dialog.
void Form2::List1_DblClick()
{
    const int index = ListIndex();
    if (index < 0)
        return;
    const QString address = List1->item(index)->text();
    StartupWindow *main = windows::startupWindow();
    if (!main)
        fail(ErrObjectNotSet);
    main->engine()->Navigate(address);
    Unload();
}

} // namespace zarvo
