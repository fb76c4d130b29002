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

class FindWindow : public QDialog
{
    Q_OBJECT
public:
    FindWindow(WebEngine *engine, QWidget *owner);

    QLineEdit *textEdit;
    QPushButton *nextButton;
    QPushButton *previousButton;
    QCheckBox *caseBox;
    QLabel *countLabel;

    // A browser window's find window is made on first use and kept in the window's slot: Ctrl+F
    // opens it; F3 and Shift+F3 go on, or open it first when nothing has been looked for yet.
    static void open(QPointer<FindWindow> &slot, WebEngine *engine, QWidget *owner);
    static void again(QPointer<FindWindow> &slot, WebEngine *engine, QWidget *owner, bool backward);

    // "3 von 12 Treffern", or "Nicht gefunden".
    static QString countText(int activeMatch, int matches);

    // Shows the window with its text selected, ready for a new one.
    void openFind();
    void findNext();
    void findPrevious();
    // F3 / Shift+F3 from the page: goes on with the text there is, or asks for one.
    void findAgain(bool backward);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void find(bool backward);
    // An empty text clears the marks of the last search.
    void clearMarks();

    QPointer<WebEngine> m_engine;
};

} // namespace zarvo
