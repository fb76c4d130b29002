#pragma once
// What the program's own URL schemes have in common: their registration, which must come
// before the application object exists, and the answer to a request from memory.

#include <QByteArray>
#include <QWebEngineUrlScheme>

class QWebEngineUrlRequestJob;

namespace zarvo::urlschemes {

// A scheme whose addresses name a host, local to the program: pages from the network cannot
// reach into it.
void registerLocalScheme(const QByteArray &name, QWebEngineUrlScheme::Flags moreFlags = {});

// Answers the request with data of the given content type.
void reply(QWebEngineUrlRequestJob *job, const QByteArray &contentType, const QByteArray &data);

} // namespace zarvo::urlschemes
