/*
 * Keeps one program-wide window with a row of widgets for each download. A new download enters
 * through showInDownloadsWindow, which makes the window if there is none and adds a row. From then
 * on the download's changed signal drives DownloadRow::update, which reads the state afresh and
 * sets bar, text and buttons. The rows are also the window's only record of its downloads:
 * running() walks them and asks for the Download behind each. Window and downloads are held
 * through QPointer, so either may be deleted elsewhere and the pointers are tested before use.
 */
#include "frmDownloads.h"

#include "engine/downloads.h"
#include "core/failure.h"
#include "windows.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>

namespace zarvo {
namespace {

// The window lives in the program's window links, which delete it at the end.
QPointer<frmDownloads> &instanceSlot()
{
    // Returns the slot itself, not a copy, so that instance() can assign a new window through it.
    // Without the links there is no slot and the call fails, which is why exists() and dispose()
    // ask Links::find() first.
    windows::Links *links = windows::Links::find();
    if (!links)
        fail(ErrObjectNotSet);
    return links->downloads;
}

QString sizeText(double bytes)
{
    // The unit steps are powers of 1024 and the decimal sign is the locale's: 1536 bytes read "1,5
    // kB" in a German one.
    return QLocale().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

QString durationText(qint64 seconds)
{
    // From an hour on the seconds are dropped: 125 gives "2 min 5 s", but 3725 gives "1 h 2 min"
    // (3725 % 3600 = 125, and 125 / 60 = 2).
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// The progress bar counts in kilobytes, so files beyond 2 GB fit its int range.
int barValue(qint64 bytes)
{
    // 3 GB is 3221225472 bytes and becomes 3145728. Sizes too large even in kilobytes stop at the
    // int maximum instead of wrapping to a negative value.
    return int(qMin<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}

} // namespace

// The path is stored in the row at once, so both open buttons still work after the Download object
// has been deleted.
DownloadRow::DownloadRow(Download *download, QWidget *parent)
    : QWidget(parent)
    , m_download(download)
    , m_path(download->path())
{
    setObjectName(QStringLiteral("downloadRow"));
    // The name comes from the server (or the user): text, not markup.
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setTextFormat(Qt::PlainText);
    lblName->setText(download->fileName());
    QFont bold = lblName->font();
    bold.setBold(true);
    lblName->setFont(bold);
    prgProgress = new QProgressBar(this);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setAccessibleName(QStringLiteral("Fortschritt"));
    prgProgress->setTextVisible(false);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText); // holds the engine's reason for a failure
    cmdOpen = new QPushButton(QStringLiteral("Ö&ffnen"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpenFolder = new QPushButton(QStringLiteral("&Ordner öffnen"), this);
    cmdOpenFolder->setObjectName(QStringLiteral("cmdOpenFolder"));
    cmdCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdOpenFolder);
    buttons->addWidget(cmdCancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(lblName);
    column->addWidget(prgProgress);
    column->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_path)); });
    connect(cmdOpenFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath())); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // The row outlives its download; with the download gone a click does nothing.
        if (m_download)
            dispatch([&] { m_download->cancel(); });
    });
    // The signal reports later changes only, so the direct call below gives the new row its first
    // content.
    connect(download, &Download::changed, this, &DownloadRow::update);
    update();
}

QString DownloadRow::progressText(qint64 received, qint64 total, double speed, qint64 secondsLeft)
{
    // A negative total means the size is unknown, and a negative secondsLeft that there is no
    // estimate; such parts are left out. With 2048 received, total -1, speed 0 and secondsLeft -1,
    // only the size remains.
    QString text = total >= 0 ? QStringLiteral("%1 von %2").arg(sizeText(double(received)), sizeText(double(total)))
                              : sizeText(double(received));
    if (speed > 0.0)
        text += QStringLiteral(" – %1/s").arg(sizeText(speed));
    if (secondsLeft >= 0)
        text += QStringLiteral(" – noch %1").arg(durationText(secondsLeft));
    return text;
}

Download *DownloadRow::download() const
{
    return m_download;
}

// Hides QWidget::update(): a plain update() in this class refreshes the row's content and does not
// ask for a repaint.
void DownloadRow::update()
{
    // Once the download is gone the row keeps its last text and buttons.
    if (!m_download)
        return;
    const Download &d = *m_download;
    switch (d.state()) {
    case Download::State::Running:
        if (d.total() >= 0) {
            // The range is set on each change, because a total that becomes known later has to end
            // the busy display.
            prgProgress->setRange(0, barValue(d.total()));
            prgProgress->setValue(barValue(d.received()));
        } else {
            prgProgress->setRange(0, 0); // busy
        }
        lblStatus->setText(progressText(d.received(), d.total(), d.speed(), d.secondsLeft()));
        break;
    case Download::State::Finished:
        // The end states set a real range again; a bar left at 0 to 0 would go on looking busy
        // after the download has ended.
        prgProgress->setRange(0, 1);
        prgProgress->setValue(1);
        lblStatus->setText(QStringLiteral("Fertig"));
        break;
    case Download::State::Cancelled:
        prgProgress->setRange(0, 1);
        prgProgress->setValue(0);
        lblStatus->setText(QStringLiteral("Abgebrochen"));
        break;
    case Download::State::Failed:
        prgProgress->setRange(0, 1);
        prgProgress->setValue(0);
        lblStatus->setText(QStringLiteral("Fehlgeschlagen: ") + d.failureReason());
        break;
    }
    const bool running = d.state() == Download::State::Running;
    cmdOpen->setEnabled(d.state() == Download::State::Finished);
    cmdCancel->setVisible(running);
    lblStatus->setAccessibleName(lblStatus->text());
}

frmDownloads::frmDownloads()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmDownloads"));
    setWindowTitle(QStringLiteral("Downloads"));
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    // The stretch pushes the rows to the top. It must stay the last item, since add() inserts at
    // count() - 1.
    m_list->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    resize(520, 300);
}

frmDownloads &frmDownloads::instance()
{
    // The QPointer turns null when the window is deleted, so the next call makes a new, empty one.
    if (!instanceSlot())
        instanceSlot() = new frmDownloads;
    return *instanceSlot();
}

bool frmDownloads::exists()
{
    return windows::Links::find() && !instanceSlot().isNull();
}

void frmDownloads::dispose()
{
    if (windows::Links::find())
        delete instanceSlot().data();
}

void frmDownloads::add(Download *download)
{
    auto *row = new DownloadRow(download, this);
    m_list->insertWidget(m_list->count() - 1, row); // newest last, above the stretch
    // Closing only hides the window, so its earlier rows are still there when it is shown again.
    if (!isVisible()) {
        show();
        raise();
    }
}

QList<DownloadRow *> frmDownloads::rows() const
{
    // The search has to be recursive: the layout has moved the rows into the content widget inside
    // the scroll area, so they are not direct children.
    return findChildren<DownloadRow *>();
}

QList<Download *> frmDownloads::running()
{
    QList<Download *> out;
    // Asked before instance(), which would otherwise create a window just to answer that nothing
    // runs.
    if (!exists())
        return out;
    for (const DownloadRow *row : instance().rows()) {
        Download *download = row->download();
        if (download && download->state() == Download::State::Running)
            out.append(download);
    }
    return out;
}

void showInDownloadsWindow(Download *download)
{
    frmDownloads::instance().add(download);
}

} // namespace zarvo
