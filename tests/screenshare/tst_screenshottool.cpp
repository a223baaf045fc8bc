// The region screenshot tool on a real display: the window under the pointer, a click and the
// confirmation, editing the selection, and where its helpers go.
#include "klocale.h"
#include "oeamplifier.h"
#include "oerect.h"
#include "oescreen.h"
#include "oescreenshot.h"
#include "shareshots.h"

#include <QCursor>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const QRect kTarget(1610, 860, 300, 200);
const QColor kColour(0x33, 0x66, 0xCC);

// A plain window of one colour.
class Target : public QWidget
{
public:
    Target() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setGeometry(kTarget); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kColour); }
};

} // namespace

class TestScreenshotTool : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Target> m_target;

    // A tool over the desktop as it is now, with the pointer where it is now.
    OEScreenshot *openTool()
    {
        auto *tool = new OEScreenshot;
        tool->show();
        if (!QTest::qWaitForWindowExposed(tool))
            return nullptr;
        return tool;
    }

    // A drag on the tool from a to b with the left button.
    static void drag(QWidget *w, const QPoint &a, const QPoint &b)
    {
        sendMouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        sendMouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    }

private slots:
    void initTestCase()
    {
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        m_target = std::make_unique<Target>();
        m_target->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_target.get()));
        // The desktop picture must show the window before a tool freezes it.
        QScreen *screen = QGuiApplication::primaryScreen();
        QTRY_COMPARE(screen->grabWindow(0, kTarget.x() + 10, kTarget.y() + 10, 1, 1).toImage().pixelColor(0, 0),
                     kColour);
    }

    void clickTakesTheWindowUnderThePointer()
    {
        // Other tests share the display: the two windows go on top of theirs first.
        Target other;
        other.setGeometry(kTarget.translated(-400, 0));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QCursor::setPos(kTarget.center());
        QTRY_COMPARE(QCursor::pos(), kTarget.center());
        m_target->raise();
        QPointer<OEScreenshot> tool = openTool();
        QVERIFY(tool);
        // At the start the window under the pointer is already looked up.
        QVERIFY(!tool->hoverRect().isEmpty());
        // The finder follows the mouse from window to window, looking through the tool itself
        // (each is raised again in case another test's window came up over it).
        auto finds = [&tool](QWidget *w) {
            w->raise();
            sendMouse(tool, QEvent::MouseMove, w->geometry().center(), Qt::NoButton, Qt::NoButton);
            return tool->hoverRect() == w->geometry();
        };
        const auto seen = [&tool] {
            const QRect r = tool->hoverRect();
            return QStringLiteral("hover %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(finds(&other), qPrintable(seen()), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(finds(m_target.get()), qPrintable(seen()), 30000);

        QSignalSpy shots(tool.data(), &OEScreenshot::gotScreenshot);
        QSignalSpy closed(tool.data(), &OEScreenshot::signalClose);
        sendMouse(tool, QEvent::MouseButtonPress, kTarget.center(), Qt::LeftButton, Qt::LeftButton);
        sendMouse(tool, QEvent::MouseButtonRelease, kTarget.center(), Qt::LeftButton, Qt::NoButton);
        QVERIFY(tool->selection());
        QCOMPARE(tool->selection()->geometry(), kTarget);
        QVERIFY(tool->confirmButton()->isVisible());
        QTest::keyClick(tool, Qt::Key_Return);
        QCOMPARE(shots.size(), 1);
        const QImage picture = shots.first().first().value<QPixmap>().toImage();
        QCOMPARE(picture.size(), kTarget.size());
        // Exactly that part of the frozen desktop (which shows the target unless another test's
        // window was over it at that moment).
        QCOMPARE(picture, tool->origin()->copy(kTarget).toImage());
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!tool);
    }

    void confirmingWithoutASelection_data()
    {
        QTest::addColumn<int>("how"); // 0 Enter alone, 1 a click that ends on no window, 2 an empty drag
        QTest::newRow("no selection") << 0;
        QTest::newRow("a click without a window") << 1;
        QTest::newRow("an empty selection") << 2;
    }

    void confirmingWithoutASelection()
    {
        QFETCH(int, how);
        QPointer<OEScreenshot> tool = openTool();
        QVERIFY(tool);
        QSignalSpy shots(tool.data(), &OEScreenshot::gotScreenshot);
        QSignalSpy closed(tool.data(), &OEScreenshot::signalClose);
        const QPoint p(600, 500);
        if (how == 1) {
            // Selecting clears the window found; back at the press point the release is a click.
            sendMouse(tool, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            sendMouse(tool, QEvent::MouseMove, p + QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
            sendMouse(tool, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
            sendMouse(tool, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
            QVERIFY(!tool->selection());
            QVERIFY(!tool->confirmButton()->isVisible());
        } else if (how == 2) {
            drag(tool, p, p + QPoint(40, 0));
            QVERIFY(tool->selection());
            QCOMPARE(tool->selection()->height(), 0);
        }
        QTest::keyClick(tool, Qt::Key_Enter);
        QCOMPARE(shots.size(), 0);
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!tool);
    }

    void editingTheSelection()
    {
        QPointer<OEScreenshot> tool = openTool();
        QVERIFY(tool);
        drag(tool, QPoint(100, 100), QPoint(400, 300));
        OEScreen *sel = tool->selection();
        QVERIFY(sel && sel->isVisible());
        QCOMPARE(sel->geometry(), QRect(100, 100, 300, 200));
        QCOMPARE(sel->pictureRect(), QRect(100, 100, 300, 200));
        QCOMPARE(tool->sizeTip()->text(), QStringLiteral("300 × 200"));
        // Below the selection when there is room, right-aligned to it.
        QCOMPARE(tool->confirmButton()->pos(), QPoint(399 - 140, 299 + 5));
        QCOMPARE(tool->cancelButton()->x(), tool->confirmButton()->geometry().right() + 10);

        // The top edge dragged below the bottom one: the selection turns over.
        sendMouse(sel, QEvent::MouseMove, QPoint(150, 0), Qt::NoButton, Qt::NoButton);
        QCOMPARE(sel->moveType(), int(OEScreen::TopEdge));
        sendMouse(sel, QEvent::MouseButtonPress, QPoint(150, 0), Qt::LeftButton, Qt::LeftButton);
        sendMouse(sel, QEvent::MouseMove, QPoint(150, 350), Qt::NoButton, Qt::LeftButton);
        sendMouse(sel, QEvent::MouseButtonRelease, QPoint(150, 350), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(sel->geometry(), QRect(100, 300, 300, 150));

        // Moved whole, by its inside.
        sendMouse(sel, QEvent::MouseMove, QPoint(150, 75), Qt::NoButton, Qt::NoButton);
        QCOMPARE(sel->moveType(), int(OEScreen::MoveAll));
        sendMouse(sel, QEvent::MouseButtonPress, QPoint(150, 75), Qt::LeftButton, Qt::LeftButton);
        sendMouse(sel, QEvent::MouseMove, QPoint(170, 95), Qt::NoButton, Qt::LeftButton);
        sendMouse(sel, QEvent::MouseButtonRelease, QPoint(170, 95), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(sel->geometry(), QRect(120, 320, 300, 150));

        // A right click drops the selection and goes back to looking for windows; another one closes.
        sendMouse(tool, QEvent::MouseButtonPress, QPoint(700, 700), Qt::RightButton, Qt::RightButton);
        sendMouse(tool, QEvent::MouseButtonRelease, QPoint(700, 700), Qt::RightButton, Qt::NoButton);
        QVERIFY(!tool->selection());
        QVERIFY(!tool->confirmButton()->isVisible());
        QVERIFY(tool->amplifier()->isVisible());
        sendMouse(tool, QEvent::MouseButtonPress, QPoint(700, 700), Qt::RightButton, Qt::RightButton);
        sendMouse(tool, QEvent::MouseButtonRelease, QPoint(700, 700), Qt::RightButton, Qt::NoButton);
        QTRY_VERIFY(!tool);
    }

    void buttonsAtTheBottom()
    {
        QPointer<OEScreenshot> tool = openTool();
        QVERIFY(tool);
        const int bottom = tool->height() - 1;
        drag(tool, QPoint(300, bottom - 200), QPoint(700, bottom - 10));
        const QRect sel = tool->selection()->geometry();
        QCOMPARE(tool->confirmButton()->y(), sel.bottom() - 40);
        QVERIFY(tool->confirmButton()->geometry().bottom() <= tool->rect().bottom());
        tool->close();
        QTRY_VERIFY(!tool);
    }

    void magnifierAndSizeTip_data()
    {
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<bool>("picture");
        QTest::newRow("middle") << QPoint(500, 500) << true;
        QTest::newRow("left edge") << QPoint(15, 500) << false;
        QTest::newRow("just inside the left") << QPoint(16, 500) << true;
        QTest::newRow("top edge") << QPoint(500, 11) << false;
        QTest::newRow("right edge") << QPoint(1920 - 15, 500) << false;
        QTest::newRow("bottom edge") << QPoint(500, 1080 - 11) << false;
        QTest::newRow("just inside the bottom") << QPoint(500, 1080 - 12) << true;
    }

    void magnifierAndSizeTip()
    {
        QFETCH(QPoint, mouse);
        QFETCH(bool, picture);
        QPointer<OEScreenshot> tool = openTool();
        QVERIFY(tool);
        QCOMPARE(tool->size(), QSize(1920, 1080));
        sendMouse(tool, QEvent::MouseMove, mouse, Qt::NoButton, Qt::NoButton);
        OEAmplifier *lens = tool->amplifier();
        QCOMPARE(lens->cursorPoint(), mouse);
        QCOMPARE(lens->showsPicture(), picture);
        // Beside the mouse, inside the tool.
        QVERIFY(tool->rect().contains(lens->geometry()));
        QVERIFY(!lens->geometry().contains(mouse));
        // The size tip shows only a real size.
        OERect *tip = tool->sizeTip();
        tip->onSizeChange(0, 50);
        QVERIFY(tip->isHidden());
        tip->onSizeChange(30, 0);
        QVERIFY(tip->isHidden());
        tip->onSizeChange(30, 50);
        QVERIFY(!tip->isHidden());
        tool->close();
        QTRY_VERIFY(!tool);
    }

    void screenshotOfASelection()
    {
        QPointer<OEScreenshot> tool = openTool();
        QVERIFY(tool);
        sendMouse(tool, QEvent::MouseButtonPress, QPoint(1500, 800), Qt::LeftButton, Qt::LeftButton);
        sendMouse(tool, QEvent::MouseMove, QPoint(1600, 860), Qt::NoButton, Qt::LeftButton);
        sendMouse(tool, QEvent::MouseMove, QPoint(1750, 960), Qt::NoButton, Qt::LeftButton);
        QVERIFY(tool->amplifier()->isVisible());
        QVERIFY(tool->sizeTip()->isVisible());
        shareScreenshot(tool, QStringLiteral("screenshot-tool"));
        sendMouse(tool, QEvent::MouseButtonRelease, QPoint(1750, 960), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(tool->selection()->geometry(), QRect(1500, 800, 250, 160));
        tool->close();
        QTRY_VERIFY(!tool);
    }
};

QTEST_MAIN(TestScreenshotTool)
#include "tst_screenshottool.moc"
