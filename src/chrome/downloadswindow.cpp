#include "downloadswindow.h"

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
QPointer<DownloadsWindow> &instanceSlot()
{
    windows::Links *links = windows::Links::find();
    if (!links)
        fail(ErrObjectNotSet);
    return links->downloads;
}

QString sizeText(double bytes)
{
    return QLocale().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

QString durationText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// The progress bar counts in kilobytes, so files beyond 2 GB fit its int range.
int barValue(qint64 bytes)
{
    return int(qMin<qint64>(bytes / 1024, std::numeric_limits<int>::max()));
}

} // namespace

DownloadRow::DownloadRow(Download *download, QWidget *parent)
    : QWidget(parent)
    , m_download(download)
    , m_path(download->path())
{
    setObjectName(QStringLiteral("downloadRow"));
    // The name comes from the server (or the user): text, not markup.
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setText(download->fileName());
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAccessibleName(QStringLiteral("Fortschritt"));
    progressBar->setTextVisible(false);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText); // holds the engine's reason for a failure
    openButton = new QPushButton(QStringLiteral("Ö&ffnen"), this);
    openButton->setObjectName(QStringLiteral("openButton"));
    openFolderButton = new QPushButton(QStringLiteral("&Ordner öffnen"), this);
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    cancelButton = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(statusLabel, 1);
    buttons->addWidget(openButton);
    buttons->addWidget(openFolderButton);
    buttons->addWidget(cancelButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(nameLabel);
    column->addWidget(progressBar);
    column->addLayout(buttons);

    connect(openButton, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_path)); });
    connect(openFolderButton, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath())); });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (m_download)
            dispatch([&] { m_download->cancel(); });
    });
    connect(download, &Download::changed, this, &DownloadRow::update);
    update();
}

QString DownloadRow::progressText(qint64 received, qint64 total, double speed, qint64 secondsLeft)
{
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

void DownloadRow::update()
{
    if (!m_download)
        return;
    const Download &d = *m_download;
    switch (d.state()) {
    case Download::State::Running:
        if (d.total() >= 0) {
            progressBar->setRange(0, barValue(d.total()));
            progressBar->setValue(barValue(d.received()));
        } else {
            progressBar->setRange(0, 0); // busy
        }
        statusLabel->setText(progressText(d.received(), d.total(), d.speed(), d.secondsLeft()));
        break;
    case Download::State::Finished:
        progressBar->setRange(0, 1);
        progressBar->setValue(1);
        statusLabel->setText(QStringLiteral("Fertig"));
        break;
    case Download::State::Cancelled:
        progressBar->setRange(0, 1);
        progressBar->setValue(0);
        statusLabel->setText(QStringLiteral("Abgebrochen"));
        break;
    case Download::State::Failed:
        progressBar->setRange(0, 1);
        progressBar->setValue(0);
        statusLabel->setText(QStringLiteral("Fehlgeschlagen: ") + d.failureReason());
        break;
    }
    const bool running = d.state() == Download::State::Running;
    openButton->setEnabled(d.state() == Download::State::Finished);
    cancelButton->setVisible(running);
    statusLabel->setAccessibleName(statusLabel->text());
}

DownloadsWindow::DownloadsWindow()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("DownloadsWindow"));
    setWindowTitle(QStringLiteral("Downloads"));
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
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

DownloadsWindow &DownloadsWindow::instance()
{
    if (!instanceSlot())
        instanceSlot() = new DownloadsWindow;
    return *instanceSlot();
}

bool DownloadsWindow::exists()
{
    return windows::Links::find() && !instanceSlot().isNull();
}

void DownloadsWindow::dispose()
{
    if (windows::Links::find())
        delete instanceSlot().data();
}

void DownloadsWindow::add(Download *download)
{
    auto *row = new DownloadRow(download, this);
    m_list->insertWidget(m_list->count() - 1, row); // newest last, above the stretch
    if (!isVisible()) {
        show();
        raise();
    }
}

QList<DownloadRow *> DownloadsWindow::rows() const
{
    return findChildren<DownloadRow *>();
}

QList<Download *> DownloadsWindow::running()
{
    QList<Download *> out;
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
    DownloadsWindow::instance().add(download);
}

} // namespace zarvo
