#include "compositing.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <array>

namespace zarvo::compositing {

namespace {

// The renderer as the OpenGL context the engine shares reports it, or empty without one.
QByteArray sharedContextRenderer()
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!surface.isValid() || !shared->makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(shared->functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    shared->doneCurrent();
    return renderer;
}

} // namespace

bool isSoftwareRenderer(const QByteArray &glRenderer)
{
    // Mesa's rasterizers (llvmpipe, softpipe, the old swrast "Software Rasterizer"), Google's
    // SwiftShader and the display driver Windows falls back on.
    static constexpr std::array names{"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                      "swiftshader", "microsoft basic render driver"};
    const QByteArray lower = glRenderer.toLower();
    for (const char *name : names) {
        if (lower.contains(name))
            return true;
    }
    return false;
}

Mode modeFor(const QByteArray &glRenderer)
{
    return glRenderer.trimmed().isEmpty() || isSoftwareRenderer(glRenderer) ? Mode::Software : Mode::Graphics;
}

Mode choose()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return Mode::AsConfigured;
    const Mode mode = modeFor(sharedContextRenderer());
    if (mode == Mode::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return mode;
}

} // namespace zarvo::compositing
