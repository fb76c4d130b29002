#pragma once
// The "Suchen" window of a browser window: finds a text in its page with the engine's own
// search, shows where the current match lies among all, and clears the marks as it closes.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarvo {

class WebEngine;

class frmFind : public QDialog
{
    Q_OBJECT
public:
    frmFind(WebEngine *engine, QWidget *owner);

    QLineEdit *txtFind;
    QPushButton *cmdNext;
    QPushButton *cmdPrevious;
    QCheckBox *chkCase;
    QLabel *lblCount;

    // "3 von 12 Treffern", or "Nicht gefunden".
    static QString countText(int activeMatch, int matches);

    // Shows the window with its text selected, ready for a new one.
    void openFind();
    void findNext();
    void findPrevious();
    // F3 / Shift+F3 from the page: goes on with the text there is, or asks for one.
    void findAgain(bool backward);

signals:
    // The engine has answered a search; the count shows.
    void counted();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void find(bool backward);

    QPointer<WebEngine> m_engine;
};

} // namespace zarvo
