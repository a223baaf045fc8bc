#pragma once

// The process-wide OpenGL context that web views, OpenGL video widgets and Qt Quick widgets
// share. Linking the web engine makes Qt create it while the application object is built, which
// loads the OpenGL driver before the first window can show; the program makes it once its first
// window is on screen instead, or at once when something that draws with OpenGL needs it first.

class QWidget;

namespace KX {
namespace SharedGLContext {

// Before the application object exists: keeps Qt and the web engine from making the context then.
void deferCreation();
// Right after the application object exists; the context is still missing until ensure().
void applicationCreated();
// Makes the shared context unless it exists. Call on the GUI thread before a web view, an
// OpenGL widget or a Qt Quick widget is made. Without deferCreation it does nothing.
void ensure();
// Makes it just after the first paint of the given window, so that window shows first.
void ensureAfterFirstPaint(QWidget *window);
// Shows a window that draws nothing with OpenGL (no OpenGL, Qt Quick or web view inside it, now
// or later) as a plain raster window: showing it then does not load the OpenGL driver, which
// costs the first window most of its time on screen.
void showWithoutGL(QWidget *window);
// Whether the context is still to be made.
bool pending();

} // namespace SharedGLContext
} // namespace KX
