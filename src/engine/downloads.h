#pragma once
// Downloads as the windows see them: a file on its way to the name the user chose, with its
// progress, its end ("finished", "cancelled", "failed" with a reason) and a way to stop it.
// While it runs the engine writes the file under a partial name beside the chosen one
// ("<name>.download") and gives it the chosen name only once it is complete; a download that
// ends any other way loses its partial file too, so nothing complete-looking is left behind.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

namespace zarvo {

class Download : public QObject
{
    Q_OBJECT
public:
    enum class State { Running, Finished, Cancelled, Failed };

    QString path() const { return m_path; } // the name the user chose, with its folder
    QString fileName() const;
    // The partial name the file has while it runs.
    static QString partialPath(const QString &path);

    State state() const { return m_state; }
    qint64 received() const { return m_received; }
    qint64 total() const { return m_total; } // -1 while the size is unknown
    // Bytes per second since the start; 0 before there is anything to measure.
    double speed() const;
    // Seconds left at that speed; -1 when it cannot be told.
    qint64 secondsLeft() const;
    QString failureReason() const { return m_failure; } // German, for "Fehlgeschlagen: ..."

    void cancel();


signals:
    // Progress or state changed.
    void changed();

protected:
    // A download that gets no data for stallTimeoutMs has lost its connection: the engine waits
    // on such a connection for ever, the user is told it failed.
    Download(const QString &path, int stallTimeoutMs, QObject *parent);
    void progress(qint64 received, qint64 total);
    // Ends the download; one that did not finish loses its partial file.
    void end(State state, const QString &reason = {});
    virtual void cancelTransfer() = 0;

private:
    QString m_path;
    State m_state = State::Running;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QString m_failure;
    QElapsedTimer m_clock;
    QTimer *m_stall;
};

// What the program does with its downloads: who is told of each that starts (the downloads
// window), and how long a download may get no data before it counts as failed.
struct DownloadPolicy
{
    std::function<void(Download *)> started;
    int stallTimeoutMs = 60000;
};

} // namespace zarvo
