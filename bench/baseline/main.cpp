// A bare Qt WebEngine program: the yardstick that bench/run.sh holds the browser against.
// One view loads the address given on the command line; a page's request for a new window
// (a click on a target=_blank link) opens one more view of the same kind.
#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <ctime>

namespace {

// Seconds on CLOCK_MONOTONIC, the clock the runner also reads, so both can be compared.
double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void report(const char *event, int view, bool ok = true)
{
    std::printf("%s view=%d ok=%d t=%.6f\n", event, view, ok ? 1 : 0, monotonicSeconds());
    std::fflush(stdout);
}

QWebEngineProfile *profile(bool offTheRecord)
{
    // A disk-based profile like a browser's own, so that a warm-up run leaves it warm.
    static QWebEngineProfile *p = offTheRecord ? new QWebEngineProfile(qApp)
                                               : new QWebEngineProfile(QStringLiteral("zarvobaseline"), qApp);
    return p;
}

class View final : public QWebEngineView
{
public:
    explicit View(bool offTheRecord)
        : m_offTheRecord(offTheRecord)
        , m_number(s_count++)
    {
        setPage(new QWebEnginePage(profile(offTheRecord), this));
        setWindowTitle(QStringLiteral("ZARVO-Baseline"));
        // The size and place of the browser's own page area, so both engines render alike.
        setGeometry(11, 105, 1001, 585);
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) { report("loadFinished", m_number, ok); });
    }

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override
    {
        auto *view = new View(m_offTheRecord);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->show();
        return view;
    }

private:
    static inline int s_count = 0;
    bool m_offTheRecord;
    int m_number;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool offTheRecord = args.removeAll(QStringLiteral("--off-the-record")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zarvo_baseline [--off-the-record] URL\n");
        return 2;
    }
    View view(offTheRecord);
    view.load(QUrl::fromUserInput(args.first()));
    report("loadCalled", 0);
    view.show();
    return app.exec();
}
