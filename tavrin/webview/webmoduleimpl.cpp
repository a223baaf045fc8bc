// The entry of the web module: the views that need the web engine, behind KX::WebModule.
#include "webmodule.h"

#include "customwebengineview.h"
#include "h5operablecourseware.h"
#include "pmyclasswebwidget.h"
#include "pptpackageschemehandler.h"
#include "pptwebengineview.h"
#include "pwebengineview.h"

#include <QUrl>

namespace KX {
namespace {

// Builds each view on request and hands it back as a plain QWidget or courseware base pointer, so
// callers need none of the view headers. Later calls receive that base pointer again, and
// qobject_cast recovers the concrete view; a widget of another type is ignored or answered with an
// empty value. The class holds no state of its own. Its instance comes from tavrin_web_module(),
// which registers the package scheme before making it.
class WebModuleImpl final : public WebModule
{
public:
    QWidget *createWebView(QWidget *parent) override { return new PWebEngineView(parent); }
    QWidget *createSourceWebView(QWidget *parent) override { return new CustomWebEngineView(parent); }
    QWidget *createMyClassPage(QWidget *parent) override { return new PMyClassWebWidget(parent); }
    CoursewareBaseWidget *createSlidesView(ClassMode mode, const CoursewareInfo &info, QWidget *parent,
                                           bool preview) override
    {
        return new PPTWebEngineView(mode, info, parent, preview);
    }
    CoursewareBaseWidget *createWebCourseware(ClassMode mode, const CoursewareInfo &info, QWidget *parent) override
    {
        auto *web = new H5OperableCourseware(mode, info, parent);
        web->loadCourseware();
        return web;
    }
    void load(QWidget *webView, const QUrl &url) override
    {
        if (auto *view = qobject_cast<PWebEngineView *>(webView))
            view->load(url);
    }
    QMetaObject::Connection onPageMessage(QWidget *webView, QObject *context,
                                          std::function<void(WYX_DEFINES::H5Cmd, const QString &)> handler) override
    {
        auto *view = qobject_cast<PWebEngineView *>(webView);
        // An empty handler is refused here because calling it on a message would throw; the
        // Connection returned instead tests as false.
        if (!view || !context || !handler)
            return {};
        // With context as receiver, Qt drops the connection when it is destroyed, so whatever
        // handler captures must live as long as context.
        return QObject::connect(view, &PWebEngineView::recvdH5Msg, context,
                                [handler](WYX_DEFINES::H5Cmd cmd, const QString &msg) { handler(cmd, msg); });
    }
    void loadMyClassPage(QWidget *page, bool reload) override
    {
        auto *myClass = qobject_cast<PMyClassWebWidget *>(page);
        if (!myClass)
            return;
        if (reload)
            myClass->reload();
        else
            myClass->loadPage();
    }
    bool handleSlidesTrigger(CoursewareBaseWidget *view, const PPTTriggerSyncCommand &cmd) override
    {
        auto *deck = qobject_cast<PPTWebEngineView *>(view);
        if (!deck)
            return false;
        deck->HandlePPTTriggerCmd(cmd);
        return true;
    }
};

} // namespace
} // namespace KX

// C linkage keeps the name unmangled, so it can be looked up by name. The static is set once, even
// with concurrent first calls; later calls return the same pointer, which callers must not delete.
extern "C" Q_DECL_EXPORT KX::WebModule *tavrin_web_module()
{
    // Before the first view: the engine reads its schemes when it starts.
    static KX::WebModuleImpl *module = [] {
        KX::PPTPackageSchemeHandler::registerScheme();
        return new KX::WebModuleImpl;
    }();
    return module;
}
