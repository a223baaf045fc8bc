/*
 * Checks how QmlWidget hosts a QML scene: loading and its log lines, the settings a parent brings,
 * tool tips, hover and scene graph errors. Each test builds its own view, but the configuration,
 * locale and application are shared, so the error tests first switch the OpenGL setting off. The
 * program has its own main because the home folder, an application attribute and the resources
 * must be ready before the tests run. The last test ends the application's event loop and so stays
 * last in the slot order.
 */
#include "custommsgbox.h"
#include "globalconfig.h"
#include "klocale.h"
#include "logcapture.h"
#include "qmlwidget.h"
#include "temphome.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QToolTip>
#include <QtTest>

namespace {

// Qt shows tool tips in a private widget class, so the label is found by class name among the
// top-level windows. A hidden label can linger after a tip closes, hence the visibility check.
QWidget *tipLabel()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    }
    return nullptr;
}

// The pattern is used as a regular expression, not as plain text: callers escape the brackets
// themselves and may use parts such as \d+.
QRegularExpression exact(const QString &pattern)
{
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'));
}

// A panel that keeps count of what its pointer handlers saw.
class CountingPanel : public KX::QmlWidget
{
public:
    using KX::QmlWidget::QmlWidget;
    int enters = 0;
    int leaves = 0;

protected:
    void enterEvent(QEvent *e) override
    {
        // Counted before the base class gets the event. The base call must stay, or the hover
        // under test would not come from QmlWidget's own handler.
        ++enters;
        KX::QmlWidget::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        ++leaves;
        KX::QmlWidget::leaveEvent(e);
    }
};

} // namespace

class TestQmlHosting : public QObject
{
    Q_OBJECT
private slots:
    void loadsFromResources();
    void loadFailureIsReported();
    void runtimeWarningsAreReported();
    void childSettings();
    void tooltipsAtTopRightCorner();
    void hoverReachesQml();
    void otherSceneGraphErrorIsOnlyLogged();
    void lostContextSwitchesToCompatibleMode();
};

void TestQmlHosting::loadsFromResources()
{
    // Has to be set before the view is built, because the message comes during construction.
    // QtTest also fails the test if the expected message never arrives.
    QTest::ignoreMessage(QtInfoMsg, exact(QStringLiteral("\\[Qml\\] Loading 'Tips.qml': \\d+ms")));
    KX::QmlWidget view(QStringLiteral("periph/Tips.qml"));
    QCOMPARE(view.status(), QQuickWidget::Ready);
    QCOMPARE(view.source(), QUrl(QStringLiteral("qrc:///Qml/periph/Tips.qml")));
    QVERIFY(view.rootObject());
    QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));

    QVERIFY(view.engine()->importPathList().contains(QStringLiteral("qrc:/Qml/")));
    QCOMPARE(view.rootContext()->contextProperty(QStringLiteral("helper")).value<QObject *>(),
             static_cast<QObject *>(view.helper()));
    QCOMPARE(view.helper()->parent(), &view);
    // The scene sees the software attribute as it stands in this run, so the check holds with the
    // attribute on or off.
    QCOMPARE(view.rootObject()->property("software").toBool(),
             QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL));
    QCOMPARE(view.findObjects(QStringLiteral("_tooltip_")).size(), 2);
    QCOMPARE(view.findObjects(QStringLiteral("nothing")).size(), 0);
}

void TestQmlHosting::loadFailureIsReported()
{
    QTest::ignoreMessage(QtInfoMsg, exact(QStringLiteral("\\[Qml\\] Loading 'Missing.qml': \\d+ms")));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[Qml\\] Warning 'Missing.qml': .*Missing.qml")));
    KX::QmlWidget view(QStringLiteral("periph/Missing.qml"));
    QCOMPARE(view.status(), QQuickWidget::Error);
    // A failed load leaves a usable widget without a root object, and findObjects must then answer
    // with an empty list.
    QVERIFY(!view.rootObject());
    QVERIFY(view.findObjects(QStringLiteral("_tooltip_")).isEmpty());
}

void TestQmlHosting::runtimeWarningsAreReported()
{
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[Qml\\] Warning 'Faulty.qml': .*noSuchFunction")));
    KX::QmlWidget view(QStringLiteral("periph/Faulty.qml"));
    // A script error at run time is logged but does not undo the load, unlike the missing file
    // above.
    QVERIFY(view.rootObject());
}

void TestQmlHosting::childSettings()
{
    KX::QmlWidget alone(QStringLiteral("periph/Plain.qml"));
    QVERIFY(!alone.testAttribute(Qt::WA_AlwaysStackOnTop));
    QVERIFY(alone.quickWindow()->color() != QColor(Qt::transparent));

    QWidget host;
    auto *child = new KX::QmlWidget(QStringLiteral("periph/Plain.qml"), &host);
    QCOMPARE(child->resizeMode(), QQuickWidget::SizeViewToRootObject);
    // Being on top and the transparent background belong together: a child view needs both for the
    // widgets behind it to show through. A view without a parent gets neither.
    QVERIFY(child->testAttribute(Qt::WA_AlwaysStackOnTop));
    QCOMPARE(child->quickWindow()->color(), QColor(Qt::transparent));
    QCOMPARE(child->size(), QSize(64, 48));
}

void TestQmlHosting::tooltipsAtTopRightCorner()
{
    QWidget host;
    host.resize(400, 300);
    host.move(100, 100);
    auto *view = new KX::QmlWidget(QStringLiteral("periph/Tips.qml"), &host);
    view->move(10, 10);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QObject *wide = nullptr;
    QObject *zero = nullptr;
    // The two tips are told apart by their width: the one with a nonzero width is "wide", the one
    // of width 0 is "zero".
    for (QObject *tip : view->findObjects(QStringLiteral("_tooltip_")))
        (tip->property("width").toInt() ? wide : zero) = tip;
    QVERIFY(wide && zero);

    QVERIFY(QMetaObject::invokeMethod(wide, "tooltipAboutToShow"));
    QTRY_VERIFY(tipLabel());
    QCOMPARE(QToolTip::text(), QStringLiteral("wide tip"));
    // Taken while the tip is still up, since the label may be gone or moved once it hides.
    const QPoint widePos = tipLabel()->pos();

    QVERIFY(QMetaObject::invokeMethod(wide, "tooltipAboutToHide"));
    QTRY_VERIFY(!QToolTip::isVisible());

    QVERIFY(QMetaObject::invokeMethod(zero, "tooltipAboutToShow"));
    QTRY_VERIFY(tipLabel());
    QCOMPARE(QToolTip::text(), QStringLiteral("zero tip"));
    // (20 + 50, 10) against (20 + 0, 40) in the view.
    QCOMPARE(tipLabel()->pos() - widePos, QPoint(-50, 30));
    // Leaves no tip behind that a later tipLabel() could find.
    QToolTip::hideText();
}

void TestQmlHosting::hoverReachesQml()
{
    CountingPanel view(QStringLiteral("periph/Tips.qml"));
    view.resize(300, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QObject *area = view.findObjects(QStringLiteral("hoverArea")).value(0);
    QVERIFY(area);
    QVERIFY(!area->property("containsMouse").toBool());

    // The event is sent directly, so the test does not depend on where the real pointer is. The
    // point is the middle of the 300 by 120 view, which is its own window, so local and window
    // positions agree.
    QEnterEvent enter(QPointF(150, 60), QPointF(150, 60), view.mapToGlobal(QPoint(150, 60)));
    QCoreApplication::sendEvent(&view, &enter);
    QTRY_VERIFY(area->property("containsMouse").toBool());
    QVERIFY(view.enters > 0);
    QCOMPARE(view.leaves, 0);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    QTRY_VERIFY(!area->property("containsMouse").toBool());
    QVERIFY(view.leaves > 0);
}

void TestQmlHosting::otherSceneGraphErrorIsOnlyLogged()
{
    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    // The configuration is shared by the whole run. Starting from off makes a wrong switch visible
    // at the end.
    config.SetAutoOpenGLEnabled(false);
    KX::QmlWidget view(QStringLiteral("periph/Plain.qml"));
    LogCapture log;
    // The scene graph fails only where the GPU does, never here: the window's own signal is
    // raised in its place. The enumeration has one value; 0 is the only other one it can hold
    // without undefined behaviour.
    emit view.sceneGraphError(static_cast<QQuickWindow::SceneGraphError>(0), QStringLiteral("odd failure"));
    QVERIFY(log.contains(QStringLiteral("QtQuick Error::message=odd failure")));
    QVERIFY(!config.IsAutoOpenGLEnabled());
}

void TestQmlHosting::lostContextSwitchesToCompatibleMode()
{
    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    config.SetAutoOpenGLEnabled(false);
    QWidget host;
    auto *view = new KX::QmlWidget(QStringLiteral("periph/Plain.qml"), &host);
    LogCapture log;
    // No context can be made to fail on this machine: the window's own signal stands in for it.
    emit view->sceneGraphError(QQuickWindow::ContextNotAvailable, QStringLiteral("no context"));
    QVERIFY(log.contains(QStringLiteral("QtQuick Error::message=no context")));
    // Written through to the file at once: the program is about to end.
    QVERIFY(config.IsAutoOpenGLEnabled());
    // A second object on the same path reads the file itself, so a value held only in memory would
    // fail here.
    QVERIFY(KX::GlobalConfig(config.FilePath()).IsAutoOpenGLEnabled());

    // The user is told on the view's window; confirming ends the program.
    QPointer<KX::CustomMsgBox> box = host.findChild<KX::CustomMsgBox *>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QStringList texts;
    for (const QLabel *label : box->findChildren<QLabel *>())
        texts << label->text();
    const KX::Locale &locale = KX::Locale::GetInstance();
    QVERIFY(texts.contains(locale.GetStringFromID(QStringLiteral("IDS_TIP"))));
    QVERIFY(!locale.GetStringFromID(QStringLiteral("IDS_TIP")).isEmpty());
    // Confirming is the only choice offered.
    QVERIFY(!box->cancelButton()->isVisible());

    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer guard;
    guard.setSingleShot(true);
    // If the click does not end the program, this ends the loop after five seconds with code 1,
    // and the comparison below fails instead of hanging.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    // Queued so that the click happens inside exec(): a quit requested before the loop runs would
    // have no effect.
    QTimer::singleShot(0, box->okButton(), &QPushButton::click);
    QCOMPARE(QCoreApplication::exec(), 0);
    guard.stop();
    QCOMPARE(quitting.count(), 1);
    // The QPointer turns null once the box is deleted, so the box must not outlive the quit.
    QVERIFY(box.isNull());
}

int main(int argc, char **argv)
{
    // Comes first so that nothing reads or writes settings before the temporary home is in place.
    TempHome home; // the settings file of this run

    // Qt requires this attribute before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Registers resources that are linked in from a library. Without it the locale file on the
    // next line may not be found.
    Q_INIT_RESOURCE(periph);
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    TestQmlHosting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qmlhosting.moc"
