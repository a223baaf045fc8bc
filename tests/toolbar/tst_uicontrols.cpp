/*
 * Loads a test panel of shared QML controls into a fresh window for each test, then checks their
 * image choice, mouse handling, sizes and visibility. Controls are found by name with item. The
 * panel's root keeps a log of event texts, which takeEvents reads and empties, so each comparison
 * covers only what happened since the previous one.
 */
#include "qmlwidget.h"
#include "toolbarfixture.h"

#include <QtTest>

#include <memory>

using namespace toolbarfixture;

// The shared QML controls, in a panel of their own.
class TestUiControls : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttonImagesFallBack();
    void buttonStates();
    void dragAreaReportsOffsets();
    void sizes();
    void shaderEffectTakesOver();

private:
    QStringList takeEvents();
    // Qt::LeftButton in the held buttons makes this a drag; a move without it is a hover, as in
    // buttonStates.
    void dragTo(const QPoint &pos)
    {
        QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &move);
    }
    QQuickItem *item(const char *name) { return qmlItem(m_view, QLatin1String(name)); }

    std::unique_ptr<QWidget> m_window;
    // Child of m_window, deleted with it in cleanup.
    KX::QmlWidget *m_view = nullptr;
};

void TestUiControls::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
    m_view = new KX::QmlWidget(QStringLiteral("toolbartest/Controls.qml"), m_window.get());
    // Stops here on an error in the QML, before a test looks for items that were never made.
    QCOMPARE(m_view->status(), QQuickWidget::Ready);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestUiControls::cleanup()
{
    m_window.reset();
}

// Returns the logged texts in order of arrival and leaves the log empty.
QStringList TestUiControls::takeEvents()
{
    const QStringList events = m_view->rootObject()->property("events").toStringList();
    m_view->rootObject()->setProperty("events", QVariantList());
    return events;
}

void TestUiControls::buttonImagesFallBack()
{
    const QUrl normal("qrc:/Svg/White/ToolButton/DiceButton.svg");
    const QUrl hovered("qrc:/Svg/White/ToolButton/DiceButtonHovered.svg");
    QQuickItem *plain = item("plain");
    // This button has only its default image, so the other three states fall back to it.
    QCOMPARE(plain->property("hoveredSource").toUrl(), normal);
    QCOMPARE(plain->property("pressedSource").toUrl(), normal);
    QCOMPARE(plain->property("disabledSource").toUrl(), normal);
    // The pressed image follows the hovered one, the disabled one the default.
    QQuickItem *full = item("full");
    QCOMPARE(full->property("pressedSource").toUrl(), hovered);
    QCOMPARE(full->property("disabledSource").toUrl(), normal);
}

void TestUiControls::buttonStates()
{
    QQuickItem *full = item("full");
    // The children are taken by position: the base image, the hover image above it, then the item
    // that carries the cursor. Reordering them in the QML breaks this test.
    QQuickItem *base = full->childItems().at(0);
    QQuickItem *hover = full->childItems().at(1);
    const QUrl normal("qrc:/Svg/White/ToolButton/DiceButton.svg");
    const QUrl hovered("qrc:/Svg/White/ToolButton/DiceButtonHovered.svg");
    const QPoint centre = centreOf(full);

    QCOMPARE(base->property("source").toUrl(), normal);
    QCOMPARE(hover->opacity(), 0.0);
    QCOMPARE(full->childItems().at(2)->cursor().shape(), Qt::PointingHandCursor);
    QMouseEvent over(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &over);
    QTRY_COMPARE(hover->opacity(), 1.0);
    QCOMPARE(base->property("source").toUrl(), normal);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centre);
    // Pressing swaps the base image itself and hides the hover image, which would otherwise cover
    // it. The pressed image is the hovered file because of the fallback checked in
    // buttonImagesFallBack.
    QCOMPARE(base->property("source").toUrl(), hovered);
    QVERIFY(!hover->isVisible());
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(base->property("source").toUrl(), normal);
    // A point off the button, with no button held.
    QMouseEvent away(QEvent::MouseMove, QPoint(290, 190), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &away);
    QTRY_COMPARE(hover->opacity(), 0.0);
    QCOMPARE(takeEvents(), (QStringList{"entered", "clicked", "leaved"}));

    // Shows the pressed look without any mouse event.
    full->setProperty("forcePressed", true);
    QCOMPARE(base->property("source").toUrl(), hovered);
    full->setProperty("forcePressed", false);
    // The hovered image fades in over the default one.
    full->setProperty("forceHovered", true);
    QVERIFY(hover->isVisible());
    QTRY_COMPARE(hover->opacity(), 1.0);
    QCOMPARE(base->property("source").toUrl(), normal);

    // Disabled: its own image, no hover, no clicks, no hand.
    full->setProperty("disabled", true);
    // forceHovered is still true here, so being disabled wins over it.
    QCOMPARE(base->property("source").toUrl(), normal);
    QVERIFY(!hover->isVisible());
    QCOMPARE(full->childItems().at(2)->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre);
    // Only the click is ruled out; other events may be in the log.
    QVERIFY(!takeEvents().contains("clicked"));
}

void TestUiControls::dragAreaReportsOffsets()
{
    const QPoint origin = item("drag")->mapToScene(QPointF(0, 0)).toPoint();
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, origin + QPoint(10, 10));
    dragTo(origin + QPoint(30, 25));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, origin + QPoint(30, 25));
    // A drag still ends in one click, also when it ends outside the area.
    QCOMPARE(takeEvents(), (QStringList{"begun 10,10", "dragging 20,15", "finished 30,25", "click"}));
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, origin + QPoint(90, 90));
    dragTo(origin + QPoint(150, 95));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, origin + QPoint(150, 95));
    // The end at x = 150 lies outside the 100 wide area, yet positions go on counting from its
    // origin: 150 - 90 = 60 and 95 - 90 = 5.
    QCOMPARE(takeEvents(), (QStringList{"begun 90,90", "dragging 60,5", "finished 150,95", "click"}));
    QVERIFY(item("drag")->property("hoverEnabled").toBool());
    QCOMPARE(item("drag")->size(), QSizeF(100, 100));
}

void TestUiControls::sizes()
{
    // The arrow image is drawn at double resolution, 16 by 32.
    QTRY_COMPARE(item("half")->size(), QSizeF(8, 16));
    QCOMPARE(item("circle")->size(), QSizeF(10, 10));
    QCOMPARE(item("spacer")->size(), QSizeF(7, 7));
    QQuickItem *text = item("text");
    QCOMPARE(text->property("text").toString(), QStringLiteral("abc"));
    QCOMPARE(text->property("font").value<QFont>().pixelSize(), 14);
    QCOMPARE(text->property("font").value<QFont>().family(), QStringLiteral("Sans"));
    QCOMPARE(text->property("horizontalAlignment").toInt(), int(Qt::AlignHCenter));
}

void TestUiControls::shaderEffectTakesOver()
{
    QQuickItem *effect = item("effect");
    QQuickItem *picture = item("picture");
    QVERIFY(!effect->isVisible());
    QVERIFY(picture->isVisible());
    // invokeMethod gives false if the item has no such method. The call runs directly, so the swap
    // of effect and picture can be checked straight away.
    QVERIFY(QMetaObject::invokeMethod(effect, "takeover"));
    QVERIFY(effect->isVisible());
    QVERIFY(!picture->isVisible());
}

QTEST_MAIN(TestUiControls)
#include "tst_uicontrols.moc"
