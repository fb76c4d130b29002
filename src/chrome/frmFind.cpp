/*
 * Searches the page of one browser window from a small modeless dialog. Typing, the buttons, the
 * case option and the F3 keys all lead to find(), which hands the text to the engine and receives
 * the match count through a callback. The text field is the only memory of the search: hiding the
 * window removes marks and count but leaves the text, so that F3 can go on with it. The static
 * functions keep the dialog in a slot that belongs to the caller.
 */
#include "frmFind.h"

#include "browsertools.h"
#include "core/failure.h"
#include "engine/webengine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace zarvo {

frmFind::frmFind(WebEngine *engine, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Suchen"));
    setModal(false);

    auto *label = new QLabel(QStringLiteral("&Suchen nach:"), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAccessibleName(QStringLiteral("Suchen nach"));
    label->setBuddy(txtFind);
    cmdNext = new QPushButton(QStringLiteral("&Weitersuchen"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setDefault(true);
    cmdPrevious = new QPushButton(QStringLiteral("&Zurück"), this);
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    // In a dialog a button with autoDefault takes over Enter when it has the focus; without it,
    // Enter stays with "Weitersuchen".
    cmdPrevious->setAutoDefault(false);
    chkCase = new QCheckBox(QStringLiteral("&Groß-/Kleinschreibung"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    // Reserves room for a long count, so that the label does not need more width as the numbers
    // grow.
    lblCount->setMinimumWidth(lblCount->fontMetrics().horizontalAdvance(QStringLiteral("9999 von 9999 Treffern")));

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(txtFind, 0, 1);
    grid->addWidget(cmdNext, 0, 2);
    grid->addWidget(chkCase, 1, 0, 1, 2);
    grid->addWidget(cmdPrevious, 1, 2);
    grid->addWidget(lblCount, 2, 0, 1, 3);

    // F3 and Shift+F3 go on from inside the window too.
    auto *next = new QShortcut(this);
    next->setKeys(keysFor(QKeySequence::FindNext, {QKeySequence(Qt::Key_F3)}));
    // The keys click the buttons instead of calling the search, so they take the same way through
    // dispatch.
    connect(next, &QShortcut::activated, cmdNext, &QPushButton::click);
    auto *previous = new QShortcut(this);
    previous->setKeys(keysFor(QKeySequence::FindPrevious, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}));
    connect(previous, &QShortcut::activated, cmdPrevious, &QPushButton::click);
    connect(cmdNext, &QPushButton::clicked, this, [this] { dispatch([&] { findNext(); }); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { dispatch([&] { findPrevious(); }); });
    // A new text or a change of the case option starts the search afresh.
    connect(txtFind, &QLineEdit::textEdited, this, [this] { dispatch([&] { findNext(); }); });
    connect(chkCase, &QCheckBox::toggled, this, [this] {
        dispatch([&] {
            clearMarks();
            findNext();
        });
    });
}

QString frmFind::countText(int activeMatch, int matches)
{
    if (matches <= 0)
        return QStringLiteral("Nicht gefunden");
    return QStringLiteral("%1 von %2 Treffern").arg(activeMatch).arg(matches);
}

void frmFind::open(QPointer<frmFind> &slot, WebEngine *engine, QWidget *owner)
{
    // The slot is a QPointer: if the dialog was deleted with its owner, it is null again and a new
    // dialog is made.
    if (!slot)
        slot = new frmFind(engine, owner);
    slot->openFind();
}

void frmFind::again(QPointer<frmFind> &slot, WebEngine *engine, QWidget *owner, bool backward)
{
    // A dialog not yet made has no text to go on with, so this only opens it, and the direction
    // does not matter.
    if (!slot)
        return open(slot, engine, owner);
    slot->findAgain(backward);
}

void frmFind::openFind()
{
    show();
    raise();
    activateWindow();
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
}

void frmFind::findAgain(bool backward)
{
    // A hidden dialog still holds its last text. Only an empty field leads to openFind(), which
    // selects the text and takes the focus; otherwise the window is shown if need be and the
    // search moves on.
    if (txtFind->text().isEmpty())
        return openFind();
    if (!isVisible()) {
        show();
        activateWindow();
    }
    find(backward);
}

void frmFind::findNext()
{
    find(false);
}

void frmFind::findPrevious()
{
    find(true);
}

void frmFind::find(bool backward)
{
    if (!m_engine)
        fail(ErrObjectNotSet);
    const QString text = txtFind->text();
    // With no text there is nothing to count, so the old marks and the old count go and no answer
    // is awaited.
    if (text.isEmpty()) {
        clearMarks();
        lblCount->clear();
        return;
    }
    // The answer may come after this function has returned, so the callback holds its own copy of
    // the text and a guarded pointer instead of this.
    QPointer<frmFind> self(this);
    m_engine->findText(text, backward, chkCase->isChecked(), [self, text](int active, int matches) {
        // An answer for a text that has been changed since, or for a closed window, is dropped.
        if (!self || self->txtFind->text() != text)
            return;
        self->lblCount->setText(countText(active, matches));
    });
}

void frmFind::clearMarks()
{
    // A missing engine is passed over here, unlike in find(): this also runs as the window hides,
    // when the page may be gone already.
    if (m_engine)
        m_engine->findText(QString(), false, false, {});
}

void frmFind::hideEvent(QHideEvent *event)
{
    // Placed in the hide event, this covers Esc, the close button and a plain hide() alike.
    dispatch([&] { clearMarks(); });
    lblCount->clear();
    QDialog::hideEvent(event);
}

} // namespace zarvo
