#include "findwindow.h"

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

FindWindow::FindWindow(WebEngine *engine, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("FindWindow"));
    setWindowTitle(QStringLiteral("Suchen"));
    setModal(false);

    auto *label = new QLabel(QStringLiteral("&Suchen nach:"), this);
    textEdit = new QLineEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setAccessibleName(QStringLiteral("Suchen nach"));
    label->setBuddy(textEdit);
    nextButton = new QPushButton(QStringLiteral("&Weitersuchen"), this);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setDefault(true);
    previousButton = new QPushButton(QStringLiteral("&Zurück"), this);
    previousButton->setObjectName(QStringLiteral("previousButton"));
    previousButton->setAutoDefault(false);
    caseBox = new QCheckBox(QStringLiteral("&Groß-/Kleinschreibung"), this);
    caseBox->setObjectName(QStringLiteral("caseBox"));
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setMinimumWidth(countLabel->fontMetrics().horizontalAdvance(QStringLiteral("9999 von 9999 Treffern")));

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(textEdit, 0, 1);
    grid->addWidget(nextButton, 0, 2);
    grid->addWidget(caseBox, 1, 0, 1, 2);
    grid->addWidget(previousButton, 1, 2);
    grid->addWidget(countLabel, 2, 0, 1, 3);

    // F3 and Shift+F3 go on from inside the window too.
    auto *next = new QShortcut(this);
    next->setKeys(keysFor(QKeySequence::FindNext, {QKeySequence(Qt::Key_F3)}));
    connect(next, &QShortcut::activated, nextButton, &QPushButton::click);
    auto *previous = new QShortcut(this);
    previous->setKeys(keysFor(QKeySequence::FindPrevious, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}));
    connect(previous, &QShortcut::activated, previousButton, &QPushButton::click);
    connect(nextButton, &QPushButton::clicked, this, [this] { dispatch([&] { findNext(); }); });
    connect(previousButton, &QPushButton::clicked, this, [this] { dispatch([&] { findPrevious(); }); });
    // A new text or a change of the case option starts the search afresh.
    connect(textEdit, &QLineEdit::textEdited, this, [this] { dispatch([&] { findNext(); }); });
    connect(caseBox, &QCheckBox::toggled, this, [this] {
        dispatch([&] {
            clearMarks();
            findNext();
        });
    });
}

QString FindWindow::countText(int activeMatch, int matches)
{
    if (matches <= 0)
        return QStringLiteral("Nicht gefunden");
    return QStringLiteral("%1 von %2 Treffern").arg(activeMatch).arg(matches);
}

void FindWindow::open(QPointer<FindWindow> &slot, WebEngine *engine, QWidget *owner)
{
    if (!slot)
        slot = new FindWindow(engine, owner);
    slot->openFind();
}

void FindWindow::again(QPointer<FindWindow> &slot, WebEngine *engine, QWidget *owner, bool backward)
{
    if (!slot)
        return open(slot, engine, owner);
    slot->findAgain(backward);
}

void FindWindow::openFind()
{
    show();
    raise();
    activateWindow();
    textEdit->setFocus(Qt::ShortcutFocusReason);
    textEdit->selectAll();
}

void FindWindow::findAgain(bool backward)
{
    if (textEdit->text().isEmpty())
        return openFind();
    if (!isVisible()) {
        show();
        activateWindow();
    }
    find(backward);
}

void FindWindow::findNext()
{
    find(false);
}

void FindWindow::findPrevious()
{
    find(true);
}

void FindWindow::find(bool backward)
{
    if (!m_engine)
        fail(ErrObjectNotSet);
    const QString text = textEdit->text();
    if (text.isEmpty()) {
        clearMarks();
        countLabel->clear();
        return;
    }
    QPointer<FindWindow> self(this);
    m_engine->findText(text, backward, caseBox->isChecked(), [self, text](int active, int matches) {
        // An answer for a text that has been changed since, or for a closed window, is dropped.
        if (!self || self->textEdit->text() != text)
            return;
        self->countLabel->setText(countText(active, matches));
    });
}

void FindWindow::clearMarks()
{
    if (m_engine)
        m_engine->findText(QString(), false, false, {});
}

void FindWindow::hideEvent(QHideEvent *event)
{
    dispatch([&] { clearMarks(); });
    countLabel->clear();
    QDialog::hideEvent(event);
}

} // namespace zarvo
