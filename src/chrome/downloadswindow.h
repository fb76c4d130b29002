#pragma once
// The "Downloads" window: one for the program, modeless, opened as a download starts (and left
// where it is when it is open already). Each download gets a row: its file name, a progress bar
// (a busy bar while the size is unknown), bytes done and total, speed and time left, then
// "Fertig", "Abgebrochen" or "Fehlgeschlagen: <reason>"; buttons to open the file or its folder
// through the desktop, and to cancel it while it runs.

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zarvo {

class Download;

class DownloadRow : public QWidget
{
    Q_OBJECT
public:
    DownloadRow(Download *download, QWidget *parent);

    QLabel *nameLabel;
    QProgressBar *progressBar;
    QLabel *statusLabel;
    QPushButton *openButton;
    QPushButton *openFolderButton;
    QPushButton *cancelButton;

    // "1,5 MB von 4,0 MB – 512 KB/s – noch 5 s"
    static QString progressText(qint64 received, qint64 total, double speed, qint64 secondsLeft);

    Download *download() const; // nullptr once the download is gone

private:
    void update();

    QPointer<Download> m_download;
    QString m_path;
};

class DownloadsWindow : public QWidget
{
    Q_OBJECT
public:
    DownloadsWindow();

    // The program's window, made on first use.
    static DownloadsWindow &instance();
    static bool exists();
    // Closes and deletes the window (the program's end, tests).
    static void dispose();

    // Adds a row for a download that has just started and opens the window unless it is open.
    void add(Download *download);
    QList<DownloadRow *> rows() const;
    // The downloads still running, oldest first; none when the window was never made.
    static QList<Download *> running();

private:
    QVBoxLayout *m_list;
};

// Shows a download that has just started in the program's downloads window.
void showInDownloadsWindow(Download *download);

} // namespace zarvo
