#pragma once
// Printing a page: through the print dialog onto a printer, or into a PDF file of the engine's
// own. The view prints on one printer at a time, and a page must not go while it prints.

#include <QObject>
#include <QPointer>
#include <memory>

class QPrinter;
class QWebEngineView;

namespace zarvo {

class FileDialogs;

class EnginePrinting final : public QObject
{
public:
    // The print dialog is shown through dialogs, which outlives the printing.
    EnginePrinting(QWebEngineView *view, FileDialogs &dialogs, QObject *parent);
    ~EnginePrinting() override;

    // Prints the view's page under docName; askUser shows the print dialog first.
    void print(const QString &docName, bool askUser);
    bool printing() const { return m_printer != nullptr; }
    // Waits, for a bounded time, until a running print has ended.
    void finish();
    // Lets go of the printer once the page is gone.
    void release();

private:
    FileDialogs &m_dialogs;
    QPointer<QWebEngineView> m_view; // a sibling in the window: Qt may delete it first
    std::unique_ptr<QPrinter> m_printer; // the printer while the view prints on it
};

} // namespace zarvo
