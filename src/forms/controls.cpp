#include "controls.h"

#include "core/failure.h"
#include "twips.h"
#include "ui.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <cmath>

namespace zarvo {

namespace {

// The locale's short time format with hours and minutes only: some formats (that of the C
// locale) carry seconds, which go together with the separator before them. Quoted text stays.
QString hoursAndMinutes(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('s')) {
            out += c;
            continue;
        }
        while (!out.isEmpty() && !out.back().isLetter() && out.back() != QLatin1Char('\''))
            out.chop(1);
        while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('s'))
            ++i;
    }
    return out;
}

} // namespace

StatusBar::StatusBar(const QVector<Panel> &panels, QWidget *parent)
    : QFrame(parent)
    , m_panels(panels)
    , m_clock(new QTimer(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (const Panel &p : panels) {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(twips::px(p.minWidthTwips));
        label->setContentsMargins(3, 0, 3, 0);
        // A long text is cut off; the bar never grows.
        label->setSizePolicy(p.spring ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
        if (p.kind != PanelKind::Text)
            label->setAlignment(Qt::AlignCenter);
        row->addWidget(label, p.spring ? 1 : 0);
        m_labels.append(label);
    }
    refreshClock();
    connect(m_clock, &QTimer::timeout, this, &StatusBar::refreshClock);
    m_clock->start(1000);
}

void StatusBar::refreshClock()
{
    // Date and time as the user's system writes them; the program's own texts stay German.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale system = QLocale::system();
    for (int i = 0; i < m_panels.size(); ++i) {
        if (m_panels[i].kind == PanelKind::Date)
            m_labels[i]->setText(system.toString(now.date(), QLocale::ShortFormat));
        else if (m_panels[i].kind == PanelKind::Time)
            m_labels[i]->setText(system.toString(now.time(), hoursAndMinutes(system.timeFormat(QLocale::ShortFormat))));
    }
}

QLabel *StatusBar::panelLabel(int index) const
{
    if (index < 1 || index > m_labels.size())
        fail(ErrSubscript);
    return m_labels[index - 1];
}

void StatusBar::setPanelText(int index, const QString &text)
{
    panelLabel(index)->setText(text);
}

QString StatusBar::panelText(int index) const
{
    return panelLabel(index)->text();
}

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void ProgressBar::setValueF(float value)
{
    if (!(value >= float(minimum()) && value <= float(maximum())))
        fail(ErrInvalidProperty);
    m_value = value;
    setValue(static_cast<int>(std::lround(value)));
}

void CommandButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = rect().adjusted(3, 1, -3, -1);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

CommonDialog::CommonDialog(FileDialogs &dialogs, QWidget *owner)
    : QObject(owner)
    , m_dialogs(dialogs)
    , m_owner(owner)
{
}

void CommonDialog::ShowOpen()
{
    FileName = m_dialogs.openFileName(m_owner, FileName);
}

void CheckBox::paintEvent(QPaintEvent *event)
{
    if (!text().isEmpty()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = rect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
}

bool CheckBox::hitButton(const QPoint &pos) const
{
    return text().isEmpty() ? rect().contains(pos) : QCheckBox::hitButton(pos);
}

} // namespace zarvo
