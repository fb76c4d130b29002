#include "urlschemes.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

namespace zarvo::urlschemes {

void registerLocalScheme(const QByteArray &name, QWebEngineUrlScheme::Flags moreFlags)
{
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed | moreFlags);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void reply(QWebEngineUrlRequestJob *job, const QByteArray &contentType, const QByteArray &data)
{
    auto *buffer = new QBuffer(job);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType, buffer);
}

} // namespace zarvo::urlschemes
