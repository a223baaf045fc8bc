// The web module is loaded on first use, not with the program: a view made through it works,
// and a module that cannot be loaded is reported, with the features on it failing.
// Built twice: as is, it loads the module beside it; with WEB_MODULE_UNUSABLE, a file that is no
// library stands in for the module.
#include "canvasview.h"
#include "coursewarebasewidget.h"
#include "logcapture.h"
#include "sharedglcontext.h"
#include "temphome.h"
#include "webmodule.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace {

// Linux lists the files mapped into the process in /proc/self/maps. The name is searched as a
// plain substring, so a version suffix after it does not matter; a list that cannot be opened
// gives false.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

KX::CoursewareInfo coursewareOf(int type)
{
    KX::CoursewareInfo info;
    info.id = 3;
    info.type = type;
    info.file_name = QStringLiteral("deck");
    return info;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and a loaded module stays in the
// process for the later ones. The check that nothing is loaded yet therefore has to remain the
// first slot.
class TestWebModule : public QObject
{
    Q_OBJECT

private slots:
    void notLoadedWithTheProgram()
    {
        QVERIFY(!mapped("libQt5WebEngineCore"));
        QVERIFY(!mapped("libtavrin_web"));
    }

#ifndef WEB_MODULE_UNUSABLE
    void loadedOnFirstUse()
    {
        // Capturing starts before the first instance() call, because that call is what loads the
        // module and logs it.
        LogCapture log;
        KX::WebModule *web = KX::WebModule::instance();
        QVERIFY2(web, qPrintable(KX::WebModule::loadError()));
        QVERIFY(KX::WebModule::loadError().isEmpty());
        QVERIFY(log.contains(QStringLiteral("web module loaded")));
        QVERIFY(mapped("libtavrin_web"));
        QVERIFY(mapped("libQt5WebEngineCore"));
        QCOMPARE(KX::WebModule::instance(), web);
    }

    void aWebViewLoadsAPage()
    {
        KX::WebModule *web = KX::WebModule::instance();
        QVERIFY(web);
        std::unique_ptr<QWidget> view(web->createWebView(nullptr));
        QVERIFY(view);
        // The class and its signal are named by text only. Using the real type would link the web
        // engine into this program and break the check in notLoadedWithTheProgram.
        QVERIFY(view->inherits("QWebEngineView"));
        QSignalSpy loaded(view.get(), SIGNAL(loadFinished(bool)));
        view->resize(320, 200);
        view->show();
        // A data URL carries the page itself, so no server is needed.
        web->load(view.get(), QUrl(QStringLiteral("data:text/html,<title>module</title><p>page</p>")));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QCOMPARE(loaded.first().first().toBool(), true);
        // The title is waited for on its own, as it may arrive after loadFinished.
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("module"), 10000);
    }

    void coursewareViewsComeFromTheModule()
    {
        std::unique_ptr<KX::CoursewareBaseWidget> deck(
            KX::CanvasView::CreateCoursewareView(KX::ClassMode(0), coursewareOf(KX::CoursewareSlides), nullptr));
        QVERIFY(deck);
        QVERIFY(deck->inherits("KX::PPTWebEngineView"));
        KX::WebModule *web = KX::WebModule::instance();
        KX::PPTTriggerSyncCommand trigger;
        QVERIFY(web->handleSlidesTrigger(deck.get(), trigger));
        // Without a view the trigger is reported as not handled.
        QVERIFY(!web->handleSlidesTrigger(nullptr, trigger));
    }
#else
    void anUnusableModuleIsReported()
    {
        QTemporaryDir dir;
        QFile fake(dir.filePath(QStringLiteral("libtavrin_web.so")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("not a library\n");
        fake.close();
        // The path has to be set before the first instance() call of the run, since the outcome of
        // that one attempt is kept.
        KX::WebModule::setLibraryPath(fake.fileName());

        LogCapture log;
        QVERIFY(!KX::WebModule::instance());
        QVERIFY(!KX::WebModule::loadError().isEmpty());
        QVERIFY(log.contains(QStringLiteral("web module unusable")));
        QVERIFY(log.contains(fake.fileName()));
        // Looked for once: a second use neither loads nor logs again.
        log.clear();
        QVERIFY(!KX::WebModule::instance());
        QVERIFY(!log.contains(QStringLiteral("web module")));
        QVERIFY(!mapped("libQt5WebEngineCore"));
    }

    void coursewareOnTheWebFailsToOpen_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("slides") << int(KX::CoursewareSlides);
        QTest::newRow("web courseware") << int(KX::CoursewareWeb);
    }

    void coursewareOnTheWebFailsToOpen()
    {
        QFETCH(int, type);
        std::unique_ptr<KX::CoursewareBaseWidget> view(
            KX::CanvasView::CreateCoursewareView(KX::ClassMode(0), coursewareOf(type), nullptr));
        // The caller gets a null pointer, not an empty widget, when the module behind the view is
        // unusable.
        QVERIFY(!view);
    }
#endif
};

int main(int argc, char **argv)
{
    TempHome home;
    // This call belongs before the application object and applicationCreated() after it. The inner
    // block ends the application while the temporary home still exists.
    KX::SharedGLContext::deferCreation();
    int result = 0;
    {
        QApplication app(argc, argv);
        KX::SharedGLContext::applicationCreated();
        TestWebModule test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_webmodule.moc"
