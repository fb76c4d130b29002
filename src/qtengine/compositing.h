#pragma once
// How pages reach the screen. The engine composes a page's layers either through OpenGL or in
// memory. Where OpenGL itself is drawn by the processor (Mesa's llvmpipe on a machine without a
// graphics driver, a virtual display, a remote session), composing through it only adds an
// emulated graphics pipeline per window: the same work on the same processor, plus a drawing
// context, its buffers and the widget's own offscreen surface for every window. There the program
// composes in memory instead; on a real graphics chip it keeps the engine's default.

#include <QByteArray>

namespace zarvo::compositing {

enum class Mode {
    Graphics,     // the engine's default: layers composed through OpenGL
    Software,     // layers composed in memory
    AsConfigured, // the user chose the scene graph through Qt's own environment variables
};

// True for the renderer names OpenGL reports for drawing done by the processor.
bool isSoftwareRenderer(const QByteArray &glRenderer);

// What choose() settles on for a renderer name; an empty name stands for "no OpenGL at all".
Mode modeFor(const QByteArray &glRenderer);

// Asks OpenGL for its renderer once and sets the mode for every page view the program makes.
// Call after the application object exists and before the first page view or profile.
Mode choose();

} // namespace zarvo::compositing
