#include "webmodule.h"

#include "sharedglcontext.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace KX {

namespace {
const char kEntry[] = "tavrin_web_module";
using Entry = WebModule *(*)();

QString g_path;
QString g_error;
bool g_tried = false;
WebModule *g_module = nullptr;
} // namespace

WebModule::~WebModule() = default;

void WebModule::setLibraryPath(const QString &path) { g_path = path; }

QString WebModule::libraryPath()
{
    if (!g_path.isEmpty())
        return g_path;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrin_web.so");
}

QString WebModule::loadError() { return g_error; }

WebModule *WebModule::instance()
{
    if (g_tried)
        return g_module;
    g_tried = true;
    // The engine shares the program's OpenGL context and takes it when its library loads.
    SharedGLContext::ensure();
    // A test may link the module: then it is part of the process already.
    auto entry = reinterpret_cast<Entry>(::dlsym(RTLD_DEFAULT, kEntry));
    QString path = QStringLiteral("(linked)");
    if (!entry) {
        path = libraryPath();
        // Kept loaded for the rest of the run: its views and the engine outlive any caller.
        auto *library = new QLibrary(path);
        if (!library->load()) {
            g_error = library->errorString();
        } else {
            entry = reinterpret_cast<Entry>(library->resolve(kEntry));
            if (!entry)
                g_error = QStringLiteral("no entry %1").arg(QLatin1String(kEntry));
        }
    }
    if (entry) {
        g_module = entry();
        if (!g_module && g_error.isEmpty())
            g_error = QStringLiteral("the module gave no interface");
    }
    if (g_module)
        LOG_INFO(QStringLiteral("web module loaded:path=%1").arg(path));
    else
        LOG_ERROR(QStringLiteral("web module unusable:path=%1,reason=%2").arg(path, g_error));
    return g_module;
}

} // namespace KX
