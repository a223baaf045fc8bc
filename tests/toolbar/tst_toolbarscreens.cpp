// Pictures of the main tool bar and its boxes on the shared X display, saved in the folder
// named by TAVRIN_SCREENSHOT_DIR.
#include "boxview.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "pixelcheck.h"
#include "toolbarfixture.h"

#include "gadgetboxview.h"

#include <QCursor>
#include <QDir>
#include <QQuickItemGrabResult>
#include <QScreen>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QPropertyAnimation>
#include <QtTest>

#include <memory>

using namespace toolbarfixture;
using KX::MainToolbarView;

class TestToolbarScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void bar_data();
    void bar();
    void folded();
    void boxes_data();
    void boxes();
    void gadgetBoxDrawnWhereItsItemsAre();

private:
    MainToolbarView *show(int boardMode);
    void save(const QString &name);

    QString m_dir;
    std::unique_ptr<QWidget> m_window;
};

void TestToolbarScreens::initTestCase()
{
    loadStrings();
    m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + "/screenshots/classroom/toolbar");
    QVERIFY(QDir().mkpath(m_dir));
}

void TestToolbarScreens::cleanup()
{
    m_window.reset();
}

MainToolbarView *TestToolbarScreens::show(int boardMode)
{
    useCourse(boardMode);
    joinAs(9);
    m_window = std::make_unique<QWidget>();
    // At a scale factor of 2 the display is only 540 points high.
    m_window->resize(520, qMin(640, QGuiApplication::primaryScreen()->availableGeometry().height() - 20));
    m_window->move(0, 0);
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, boardMode ? QColor("#3E3E3E") : QColor("#F6F6F6"));
    m_window->setPalette(palette);
    auto *bar = new MainToolbarView(m_window.get());
    bar->createBoxes(true);
    bar->setVertical(true);
    QSignalSpy adjusted(bar, &MainToolbarView::needAdjust);
    bar->setOperationMode(MainToolbarView::FullOperationMode);
    if (adjusted.isEmpty())
        (void)adjusted.wait(1000);
    bar->move(m_window->width() - bar->width(), 20);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return bar;
}

void TestToolbarScreens::save(const QString &name)
{
    QCoreApplication::processEvents();
    const QString path = m_dir + "/" + name + ".png";
    QImage picture = m_window->grab().toImage();
    // A grab of the window repaints a box only where it last changed: draw each open box's
    // own frame over it.
    QPainter painter(&picture);
    for (KX::BoxView *box : m_window->findChildren<KX::BoxView *>()) {
        if (box->isVisible())
            painter.drawImage(box->geometry().topLeft(), box->grabFramebuffer());
    }
    painter.end();
    QVERIFY2(picture.save(path), qPrintable(path));
}

void TestToolbarScreens::bar_data()
{
    QTest::addColumn<int>("boardMode");
    QTest::newRow("light") << 0;
    QTest::newRow("dark") << 1;
}

void TestToolbarScreens::bar()
{
    QFETCH(int, boardMode);
    MainToolbarView *bar = show(boardMode);
    QVERIFY(bar);
    bar->selectTool(2);
    // The hovered bar shows its toggle button.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(bar, &enter);
    const QImage shot = m_window->grab().toImage();
    const QPoint frame = bar->buttonFrame()->mapTo(m_window.get(), QPoint(bar->buttonFrame()->width() / 2, 4));
    QCOMPARE(shot.pixelColor(frame), boardMode ? QColor("#555555") : QColor("#FFFFFF"));
    // Undo and redo start disabled, with nothing to undo: drawn faint, not in the orange of a
    // pressed (current) button.
    for (QPushButton *button : {bar->undoButton(), bar->redoButton()}) {
        QVERIFY(button && !button->isEnabled());
        const QRect area(button->mapTo(m_window.get(), QPoint()), button->size());
        QCOMPARE(PixelCheck::countNear(shot, area, QColor("#FF6A00"), 40), 0);
    }
    save(boardMode ? "toolbar_dark" : "toolbar_light");
}

void TestToolbarScreens::folded()
{
    MainToolbarView *bar = show(0);
    QVERIFY(bar);
    QTest::mouseClick(bar->toggleButton(), Qt::LeftButton);
    auto *slide = bar->findChild<QPropertyAnimation *>();
    QVERIFY(slide);
    slide->setCurrentTime(slide->duration());
    QVERIFY(bar->isFolded());
    save("toolbar_folded");
}

void TestToolbarScreens::boxes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("boardMode");
    QTest::addColumn<QString>("name");
    QTest::newRow("pen") << 2 << 0 << "box_pen";
    QTest::newRow("text") << 3 << 0 << "box_text";
    QTest::newRow("shape") << 4 << 0 << "box_shape";
    QTest::newRow("screenshot") << 50 << 0 << "box_screenshot";
    QTest::newRow("gadget") << 100 << 0 << "box_gadget";
    QTest::newRow("pen, dark") << 2 << 1 << "box_pen_dark";
    QTest::newRow("gadget, dark") << 100 << 1 << "box_gadget_dark";
}

void TestToolbarScreens::boxes()
{
    QFETCH(int, id);
    QFETCH(int, boardMode);
    QFETCH(QString, name);
    MainToolbarView *bar = show(boardMode);
    QVERIFY(bar);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(bar->button(id), &enter);
    KX::BoxView *box = bar->boxOf(id);
    QVERIFY(box && box->isVisible());
    // The grid is laid out on the next frame; the widget follows its QML's size.
    if (id == 100)
        QTRY_COMPARE(qmlItem(box, "PraiseList")->position(), QPointF(2 * 67, 2 * 67));
    QTRY_COMPARE(box->size(), box->rootObject()->size().toSize());
    // One frame drawn at the final size.
    QSignalSpy drawn(box->quickWindow(), &QQuickWindow::afterRendering);
    box->quickWindow()->update();
    QVERIFY(drawn.wait(2000));
    // Left of its button, the arrow pointing at it.
    QVERIFY(box->geometry().right() < bar->geometry().left() + bar->buttonFrame()->x());
    save(name);
}

// What the display shows of the gadget box is the box's own picture at its own size, at the
// process's device pixel ratio (the test also runs with QT_SCALE_FACTOR=2): a stale buffer
// drawn stretched would put items away from where the clicks find them. A click where an item
// is drawn opens that item.
void TestToolbarScreens::gadgetBoxDrawnWhereItsItemsAre()
{
    MainToolbarView *bar = show(0);
    QVERIFY(bar);
    QWidget *anchor = bar->button(100);
    QVERIFY(anchor);
    // The pointer rests on the tool-box button, as a user's does.
    QCursor::setPos(anchor->mapToGlobal(anchor->rect().center()));
    auto *box = qobject_cast<KX::GadgetBoxView *>(bar->boxOf(100));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QTRY_COMPARE(qmlItem(box, "PraiseList")->position(), QPointF(2 * 67, 2 * 67));
    QTRY_COMPARE(box->size(), box->rootObject()->size().toSize());
    QSignalSpy drawn(box->quickWindow(), &QQuickWindow::afterRendering);
    box->quickWindow()->update();
    QVERIFY(drawn.wait(2000));
    QTest::qWait(100); // the top-level composes the new frame on its next paint

    const qreal ratio = box->devicePixelRatioF();
    QCOMPARE(ratio, qreal(qEnvironmentVariableIntValue("QT_SCALE_FACTOR") > 1 ? 2 : 1));
    const QSize pixels = box->size() * ratio;
    QSharedPointer<QQuickItemGrabResult> own = box->rootObject()->grabToImage(pixels);
    QVERIFY(own);
    QSignalSpy ready(own.data(), &QQuickItemGrabResult::ready);
    QVERIFY(ready.wait(5000));
    const QImage expected = own->image().convertToFormat(QImage::Format_RGB32);
    // Only what lies on the display can be seen: at a scale of 2 the box runs past its bottom.
    const QRect global = QRect(box->mapToGlobal(QPoint(0, 0)), box->size()).intersected(box->screen()->geometry());
    QVERIFY(global.height() * 2 > box->height());
    const QRect part(QPoint(), global.size() * ratio);
    const QImage onScreen = box->screen()
                                ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32)
                                .scaled(part.size());
    // The box is transparent around its rounded panel: only the panel's pixels are compared.
    qint64 differing = 0;
    qint64 compared = 0;
    const QImage alpha = own->image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            // Off the display the grab is black; the box itself has no black pixel.
            if (qAlpha(alpha.pixel(x, y)) < 255 || (onScreen.pixel(x, y) & 0xFFFFFF) == 0)
                continue;
            ++compared;
            const QRgb a = expected.pixel(x, y);
            const QRgb b = onScreen.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 60)
                ++differing;
        }
    }
    onScreen.save(m_dir + QStringLiteral("/box_gadget_display_x%1.png").arg(ratio));
    expected.save(m_dir + QStringLiteral("/box_gadget_own_x%1.png").arg(ratio));
    QVERIFY2(compared > part.width() * part.height() / 3, qPrintable(QString::number(compared)));
    QVERIFY2(differing * 10 < compared, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(compared)));

    // A click on the answer card where it is drawn opens the answer card, nothing else.
    QSignalSpy card(box, &KX::GadgetBoxView::answerCardButtonClicked);
    QSignalSpy dice(box, &KX::GadgetBoxView::diceButtonClicked);
    QQuickItem *item = qmlItem(box, "AnswerCard");
    QVERIFY(item);
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(card.count(), 1);
    QCOMPARE(dice.count(), 0);
}

QTEST_MAIN(TestToolbarScreens)
#include "tst_toolbarscreens.moc"
