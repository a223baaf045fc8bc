#pragma once

#include "ph5cmd.h"

#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;
class QUrl;
class QWidget;

namespace KX {

// The courseware the web views make; the classroom above knows them whole.
class CoursewareBaseWidget;
struct CoursewareInfo;
struct PPTTriggerSyncCommand;
enum ClassMode : int;

// What the program reaches of the web engine. The engine and the views built on it live in a
// module of their own (libtavrin_web.so beside the program), loaded the first time a web view is
// needed, so that the program starts without mapping the engine's libraries.
class WebModule
{
public:
    virtual ~WebModule();

    // The program's web view (its page bridge, session headers and permissions).
    virtual QWidget *createWebView(QWidget *parent) = 0;
    // The web view of the courseware source picker.
    virtual QWidget *createSourceWebView(QWidget *parent) = 0;
    // The my-class page of the main window.
    virtual QWidget *createMyClassPage(QWidget *parent) = 0;
    // A converted slide deck; preview for the file preview window.
    virtual CoursewareBaseWidget *createSlidesView(ClassMode mode, const CoursewareInfo &info, QWidget *parent,
                                                   bool preview) = 0;
    // A web courseware, its page already asked for.
    virtual CoursewareBaseWidget *createWebCourseware(ClassMode mode, const CoursewareInfo &info,
                                                      QWidget *parent) = 0;

    // Loads url into a view made by createWebView or createSourceWebView.
    virtual void load(QWidget *webView, const QUrl &url) = 0;
    // Calls handler with each message the page of webView sends, while context lives.
    virtual QMetaObject::Connection onPageMessage(QWidget *webView, QObject *context,
                                                  std::function<void(WYX_DEFINES::H5Cmd, const QString &)> handler) = 0;
    // Builds the my-class page on its first entry, or loads it again.
    virtual void loadMyClassPage(QWidget *page, bool reload) = 0;
    // Applies a trigger command when view is a slide deck; false otherwise.
    virtual bool handleSlidesTrigger(CoursewareBaseWidget *view, const PPTTriggerSyncCommand &cmd) = 0;

    // The module, loaded on first use. Null when it is missing or unusable: the reason is logged
    // once and kept in loadError(); the module is not looked for again.
    static WebModule *instance();
    static QString loadError();
    // Where the module is looked for when it is not part of the process already; the program's
    // folder unless set. Only before the first instance().
    static void setLibraryPath(const QString &path);
    static QString libraryPath();
};

} // namespace KX
