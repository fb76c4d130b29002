#pragma once
// A download that runs until it is told otherwise, with its partial file on disk as the
// engine's has.

#include "engine/downloads.h"

#include <QFile>

namespace zarvo::test {

class RunningDownload final : public Download
{
public:
    RunningDownload(const QString &path, QObject *parent)
        : Download(path, 60000, parent)
    {
        QFile partial(partialPath(path));
        if (partial.open(QIODevice::WriteOnly))
            partial.write("halb");
        progress(4, 8);
    }
    int transfersCancelled = 0;
    void finish() { end(State::Finished); }

private:
    // The engine reports a cancelled transfer at once.
    void cancelTransfer() override
    {
        ++transfersCancelled;
        end(State::Cancelled);
    }
};

} // namespace zarvo::test
