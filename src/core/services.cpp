#include "services.h"

namespace zarvo::core {
namespace {

// The services of the program (or test) that runs; one at a time.
Services *g_services = nullptr;

} // namespace

Services::Services()
{
    if (g_services)
        qFatal("zarvo: a second set of core services while one is in use");
    g_services = this;
}

Services::~Services()
{
    g_services = nullptr;
}

Services &Services::current()
{
    if (!g_services)
        qFatal("zarvo: no core services; the program's owner (or the test) makes them first");
    return *g_services;
}

Services *Services::find()
{
    return g_services;
}

} // namespace zarvo::core
