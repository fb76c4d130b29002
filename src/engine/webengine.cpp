/*
 * Creates web engines through replaceable factories: the one set explicitly comes first, then the
 * default, and with neither the call fails with ErrObjectNotSet.
 */
#include "webengine.h"

#include "core/failure.h"

namespace zarvo {
namespace {

struct Factories
{
    WebEngineFactory current;
    WebEngineFactory fallback;
};

Factories &factories()
{
    // Built on first use, so a factory can be set even during static initialisation.
    static Factories factories;
    return factories;
}

} // namespace

WebEngine *createWebEngine(QWidget *parent)
{
    Factories &f = factories();
    if (f.current)
        return f.current(parent);
    if (f.fallback)
        return f.fallback(parent);
    fail(ErrObjectNotSet);
}

void setWebEngineFactory(WebEngineFactory factory)
{
    factories().current = std::move(factory);
}

void setDefaultWebEngineFactory(WebEngineFactory factory)
{
    factories().fallback = std::move(factory);
}

} // namespace zarvo
