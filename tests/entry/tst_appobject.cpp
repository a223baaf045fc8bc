/*
 * Runs the custom application object against real widgets and events. The events are sent through
 * QApplication::sendEvent, so the application sees them before their receiver does and may answer,
 * drop or pass them on. One helper right-clicks a line edit and reports the menu that opened,
 * another counts what gets through to a widget. The string table is loaded before the first test,
 * because menu texts are compared with their Chinese wording.
 */
#include "customproxystyle.h"
#include "customqapplication.h"
#include "klocale.h"
#include "logcapture.h"
#include "wyxlog.h"

#include <QtQml>
#include <QtTest>
#include <QtWidgets>

namespace {

// What is remembered of a menu, copied while it is open because the menu may be gone by the time
// the caller looks. An untouched value means that no menu came up.
struct MenuSeen
{
    bool shown = false;
    QString objectName;
    Qt::WindowFlags flags;
    bool translucent = false;
    QStringList texts;
};

// Right-clicks the line edit; a menu that opens is inspected and closed again.
MenuSeen rightClick(QLineEdit *edit)
{
    MenuSeen seen;
    // A timer fires only while an event loop runs, and the only one that can run here is a loop
    // the menu opens inside sendEvent. The menu is therefore inspected from within that loop, and
    // one that did not block would be reported as not shown.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen.shown = true;
        seen.objectName = menu->objectName();
        seen.flags = menu->windowFlags();
        seen.translucent = menu->testAttribute(Qt::WA_TranslucentBackground);
        for (QAction *action : menu->actions())
            seen.texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        // Closing comes last: it ends the menu's loop, which lets sendEvent return to this
        // function.
        menu->close();
    });
    timer.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    return seen;
}

// Counts the events of one type that reach it.
class EventCounter : public QWidget
{
public:
    QEvent::Type type = QEvent::None;
    int count = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == type)
            ++count;
        return QWidget::event(event);
    }
};

} // namespace

class TestAppObject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    }

    void lineEditMenu_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QStringList>("texts");
        const QStringList all{QString::fromUtf8("剪切"), QString::fromUtf8("复制"),
                              QString::fromUtf8("粘贴"), QString::fromUtf8("全部选择")};
        QTest::newRow("editable") << false << true << int(Qt::DefaultContextMenu) << all;
        // Cut and paste would change the text, so a read-only edit is expected to offer just the
        // other two.
        QTest::newRow("read-only") << true << true << int(Qt::DefaultContextMenu)
                                   << QStringList{QString::fromUtf8("复制"), QString::fromUtf8("全部选择")};
        QTest::newRow("custom policy still gets the menu") << false << true << int(Qt::CustomContextMenu) << all;
        QTest::newRow("disabled") << false << false << int(Qt::DefaultContextMenu) << QStringList();
        QTest::newRow("no menu policy") << false << true << int(Qt::NoContextMenu) << QStringList();
    }
    void lineEditMenu()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, enabled);
        QFETCH(int, policy);
        QFETCH(QStringList, texts);

        QLineEdit edit;
        edit.setText(QStringLiteral("some text"));
        edit.setReadOnly(readOnly);
        edit.setEnabled(enabled);
        edit.setContextMenuPolicy(Qt::ContextMenuPolicy(policy));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QSignalSpy requested(&edit, &QWidget::customContextMenuRequested);

        const MenuSeen seen = rightClick(&edit);
        // An empty list in the row stands for no menu at all, not for a menu without entries.
        QCOMPARE(seen.shown, !texts.isEmpty());
        // Under the custom policy QWidget answers a right click with this signal. A count of zero
        // shows that the menu took its place instead of coming in addition to it.
        QCOMPARE(requested.count(), 0);
        if (!seen.shown)
            return;
        QCOMPARE(seen.texts, texts);
        QCOMPARE(seen.objectName, QStringLiteral("CustomLineEdit_menu"));
        QVERIFY(seen.flags.testFlag(Qt::FramelessWindowHint));
        // Qt::Popup is made of several bits and includes the one of Qt::Window. Comparing the
        // masked value with the whole constant asks for all of them, where a test for non-zero
        // would accept a plain window.
        QCOMPARE(seen.flags & Qt::Popup, Qt::Popup);
        QVERIFY(seen.translucent);
    }

    void gesturesAreDropped()
    {
        EventCounter widget;
        widget.type = QEvent::NativeGesture;
        QNativeGestureEvent native(Qt::ZoomNativeGesture, nullptr, QPointF(), QPointF(), QPointF(), 0.5, 0, 0);
        QApplication::sendEvent(&widget, &native);
        QCOMPARE(widget.count, 0);

        widget.type = QEvent::Gesture;
        QGestureEvent gesture{QList<QGesture *>()};
        QApplication::sendEvent(&widget, &gesture);
        QCOMPARE(widget.count, 0);

        // The wheel event is the control: it takes the count from 0 to 1, so the zeros above come
        // from dropped gestures and not from a counter that never counts.
        widget.type = QEvent::Wheel;
        QWheelEvent wheel(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &wheel);
        QCOMPARE(widget.count, 1);
    }

    void tabletProximity()
    {
        LogCapture capture;
        // The proximity lines are logged at debug level, so the minimum has to come down before
        // the first event. With a field mask of 0 the lines hold the content part alone and can be
        // compared whole.
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        WYX::setLogFieldMask(0);
        QVERIFY(!KX::CustomQApplication::IsTabletEntered());
        QEvent enter(QEvent::TabletEnterProximity);
        QVERIFY(QApplication::sendEvent(qApp, &enter));
        QVERIFY(KX::CustomQApplication::IsTabletEntered());
        QEvent leave(QEvent::TabletLeaveProximity);
        QApplication::sendEvent(qApp, &leave);
        QVERIFY(!KX::CustomQApplication::IsTabletEntered());
        // Level and mask are set again ahead of the two comparisons, because a failing QCOMPARE
        // leaves the function at once.
        WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
        WYX::setLogFieldMask(63);
        QCOMPARE(capture.lines(), (QStringList{"[C:m_isTabletEntered=true]", "[C:m_isTabletEntered=false]"}));
        QCOMPARE(capture.levels(), (QList<int>{WYX::LOG_LEVEL_DEBUG, WYX::LOG_LEVEL_DEBUG}));
    }

    void styleAndEffects()
    {
        QVERIFY(qobject_cast<KX::CustomProxyStyle *>(QApplication::style()));
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 50);
        QVERIFY(!QApplication::isEffectEnabled(Qt::UI_FadeTooltip));
        QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));

        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The copy shares its pixels with the image until the painter first writes to it; then the
        // image detaches and this one stays white. Equality at the end means that the style drew
        // no focus frame.
        const QImage blank = image;
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = QRect(2, 2, 30, 30);
        option.palette = QApplication::palette();
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        painter.end();
        QCOMPARE(image, blank);
    }

    void qmlTypes()
    {
        // qmlTypeId gives a negative number for an unknown type. No test here registers one, so
        // both must be known once the application object exists.
        QVERIFY(qmlTypeId("Classroom", 1, 0, "ChatDisplayView") >= 0);
        QVERIFY(qmlTypeId("KX.TimerGadget", 1, 0, "TimerGadget") >= 0);
    }
};

int main(int argc, char *argv[])
{
    // QTEST_MAIN would build a stock QApplication, so main is written out to put the custom one in
    // its place.
    KX::CustomQApplication app(argc, argv);
    TestAppObject test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appobject.moc"
