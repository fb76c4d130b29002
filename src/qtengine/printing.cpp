#include "printing.h"

#include "core/failure.h"
#include "forms/ui.h"

#include <QEventLoop>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace zarvo {
namespace {
constexpr int kPrintEndWaitMs = 30000;
} // namespace

EnginePrinting::EnginePrinting(QWebEngineView *view, FileDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_view(view)
{
}

EnginePrinting::~EnginePrinting() = default;

void EnginePrinting::print(const QString &docName, bool askUser)
{
    if (!m_view || !m_view->page())
        fail(ErrObjectNotSet);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(docName);
    if (askUser && !m_dialogs.printDialog(m_view, printer.get()))
        return;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // A PDF file chosen in the dialog gets the engine's own PDF, with real text in it,
        // instead of pictures of the pages.
        m_view->page()->printToPdf(printer->outputFileName(), printer->pageLayout());
        return;
    }
    if (m_printer)
        fail(ErrInvalidCall); // the view prints on one printer at a time
    m_printer = std::move(printer);
    connect(m_view, &QWebEngineView::printFinished, this, [this](bool) { m_printer.reset(); },
            Qt::SingleShotConnection);
    m_view->print(m_printer.get());
}

void EnginePrinting::finish()
{
    // The engine cannot let a page go while it still renders it for a printer: the window
    // waits for the print to end (it takes a moment), as it would for a message box.
    if (!m_printer || !m_view)
        return;
    QEventLoop wait;
    connect(m_view, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kPrintEndWaitMs, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void EnginePrinting::release()
{
    m_printer.reset();
}

} // namespace zarvo
