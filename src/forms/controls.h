#pragma once
// Common controls the windows use beyond Qt's own widgets: a status bar with text, date and
// time panels, a progress bar that keeps its value as a single-precision number, command
// buttons and check boxes drawn as the original platform draws them, and the common dialog
// component.

#include "ui.h"

#include <QCheckBox>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QVector>

class QLabel;
class QTimer;

namespace zarvo {

class StatusBar : public QFrame
{
    Q_OBJECT
public:
    enum class PanelKind { Text, Date, Time };
    struct Panel
    {
        PanelKind kind;
        int minWidthTwips;
        bool spring; // shares the width that the other panels leave
    };

    StatusBar(const QVector<Panel> &panels, QWidget *parent);
    // Panels are numbered from 1; another number fails with error 9.
    void setPanelText(int index, const QString &text);
    QString panelText(int index) const;
    QLabel *panelLabel(int index) const;

private:
    void refreshClock();
    QVector<Panel> m_panels;
    QVector<QLabel *> m_labels;
    QTimer *m_clock;
};

class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent);
    // A value outside the range fails with error 380 and leaves the bar as it was.
    void setValueF(float value);
    float valueF() const { return m_value; }

private:
    float m_value = 0;
};

// A command button whose caption wraps within the button, as the original platform's
// buttons do, instead of being cut off.
class CommandButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The common dialog component of a window, without a place on the screen. Its open-file
// dialog starts from the file name it holds and keeps the name the user chooses; a cancelled
// dialog is no failure and leaves the name as it was (empty until a name was chosen).
class CommonDialog : public QObject
{
    Q_OBJECT
public:
    CommonDialog(FileDialogs &dialogs, QWidget *owner);

    QString FileName;
    void ShowOpen();

private:
    FileDialogs &m_dialogs;
    QWidget *m_owner;
};

// A check box. One without a caption is its box alone, drawn over the whole place the layout
// gives it (not at the style's smaller size for an indicator), and a click anywhere on it counts.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace zarvo
