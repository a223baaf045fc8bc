// On a desktop without a compositing manager (the shared Xvfb) the program's see-through windows
// must reach the screen in their own colours: the screen's pixels at the corners of a pop-up, a
// dialog and the share bar are those colours, never black; the region window shows the screen.
#include "chatcountview.h"
#include "customchatbtn.h"
#include "custommsgbox.h"
#include "deviceseletionwidget.h"
#include "klocale.h"
#include "pusermanager.h"
#include "putranslucency.h"
#include "pixelcheck.h"
#include "screenshareselectwnd.h"
#include "shareshots.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QRasterWindow>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace KX;

namespace {

QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); }

QList<QPoint> cornersOf(const QRect &r) { return {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}; }

QString describe(const QImage &shot, const QRect &r)
{
    QStringList out;
    for (const QPoint &p : cornersOf(r))
        out << QColor(shot.pixel(p)).name();
    return out.join(QLatin1Char(' '));
}

// Every corner pixel is one of the allowed colours.
bool cornersAre(const QImage &shot, const QRect &r, const QList<QColor> &allowed)
{
    for (const QPoint &p : cornersOf(r)) {
        const QRgb pixel = shot.pixel(p) | 0xff000000u;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const QColor &c) { return c.rgb() == pixel; }))
            return false;
    }
    return true;
}

} // namespace

class TestWindowCorners : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        MultiSdk::UserInfo info;
        info.uid = 100;
        info.identity = MultiSdk::identity_teacher;
        info.nick_name = "local";
        PUserManager::getInstance()->on_local_user_add(info);
        QVERIFY2(!PUTranslucency::isComposited(), "the shared display runs a compositor");
    }

    void popupAndDialogCorners_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QColor>("own"); // the colour the window is drawn in without a compositor
        QTest::newRow("device pop-up") << 0 << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("message box") << 1 << QColor(0xFF, 0xFF, 0xFF);
    }

    void popupAndDialogCorners()
    {
        QFETCH(int, which);
        QFETCH(QColor, own);
        std::unique_ptr<QWidget> w;
        if (which == 0)
            w = std::make_unique<DeviceSeletionWidget>();
        else
            w = std::make_unique<CustomMsgBox>(nullptr, QStringLiteral("title"), 3, QString(), QString(),
                                               QString(), QString(), false);
        w->move(300, 200);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect area = w->frameGeometry();
        QImage shot;
        QVERIFY2(QTest::qWaitFor([&] { return cornersAre(shot = screen(), area, {own}); }),
                 qPrintable(describe(shot, area)));
        if (!qEnvironmentVariableIsEmpty("TAVRIN_SCREENSHOT_DIR"))
            shot.copy(area.adjusted(-20, -20, 20, 20))
                .save(QStringLiteral("%1/corners_%2.png").arg(qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR")).arg(which));
    }

    // While sharing the window is cut down to the outline and the bar: the bar's rounded parts
    // are drawn on the window's grey, over the screen's own pixels.
    void shareBarCorners()
    {
        auto *wnd = new ScreenShareSelectWnd;
        wnd->setGeometry(0, 0, 1920, 1080);
        wnd->setShareRegion(QRect(200, 200, 800, 450));
        wnd->show();
        QVERIFY(QTest::qWaitForWindowExposed(wnd));
        wnd->startButton()->click();
        QVERIFY(wnd->isSharing());
        const QColor grey(0x7F, 0x7F, 0x7F); // the window's own colour
        QImage shot;
        // A tip placed on the window as the hand-up list is, with rounded rows of see-through black.
        auto *tip = new QLabel(QStringLiteral("tip"));
        tip->setStyleSheet(QStringLiteral("QLabel{background:#B2000000;border-radius:4px;color:#FFFFFF;}"));
        tip->resize(200, 40);
        wnd->showTopTip(tip);
        for (QWidget *part : {static_cast<QWidget *>(wnd->timeLabel()), static_cast<QWidget *>(wnd->cancelButton()),
                              static_cast<QWidget *>(wnd->chatButton()->backView()), static_cast<QWidget *>(tip)}) {
            const QRect area(part->mapToGlobal(QPoint(0, 0)), part->size());
            // The part's own colour: its left edge half-way down, inside any rounding.
            const auto own = [&](const QImage &s) { return QColor(s.pixel(area.left() + 1, area.center().y())); };
            QVERIFY2(QTest::qWaitFor([&] {
                         shot = screen();
                         return own(shot) != QColor(Qt::black) && cornersAre(shot, area, {grey, own(shot)});
                     }),
                     qPrintable(part->objectName() + QLatin1Char(' ') + describe(shot, area)));
        }
        // The chat button's frame is larger than its back: around the back the window leaves the
        // screen as it is, no box of its grey.
        const QPoint frameCorner = wnd->chatButton()->mapToGlobal(QPoint(0, 0));
        QVERIFY2(QColor(shot.pixel(frameCorner)) != grey, qPrintable(QColor(shot.pixel(frameCorner)).name()));
        // The badge shows once it counts a message for the hidden chat.
        ChatCountView *badge = wnd->chatButton()->badge();
        const QPoint badgeMiddle = badge->mapToGlobal(badge->rect().center());
        const QRgb empty = shot.pixel(badgeMiddle);
        QWidget chat;
        wnd->setChatWidget(&chat);
        wnd->notifyChatMessage();
        QTRY_VERIFY(screen().pixel(badgeMiddle) != empty);
        wnd->setChatWidget(nullptr);
        if (!qEnvironmentVariableIsEmpty("TAVRIN_SCREENSHOT_DIR"))
            shot.copy(QRect(150, 120, 900, 600)).save(qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR") + QStringLiteral("/corners_sharebar.png"));
        wnd->stopShare();
    }

    // Without a compositor the region window shows the screen as it was when it opened: the
    // region as it is, the rest dimmed, and the region's size while it is dragged; the region
    // started is the one dragged.
    void pickerShowsTheScreenUnderIt()
    {
        struct Patch : QRasterWindow
        {
            void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(255, 200, 0)); }
        } patch;
        patch.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        patch.setGeometry(100, 100, 1000, 600);
        patch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&patch));
        QTRY_COMPARE(QColor(screen().pixel(600, 400)), QColor(255, 200, 0));

        auto *wnd = new ScreenShareSelectWnd;
        wnd->setGeometry(0, 0, 1920, 1080);
        QSignalSpy started(wnd, &ScreenShareSelectWnd::signal_startShare);
        wnd->show();
        QVERIFY(QTest::qWaitForWindowExposed(wnd));
        QVERIFY(!wnd->screenPicture().isNull());
        // The whole screen at first; its top-left corner dragged in, then its bottom-right one.
        const auto drag = [wnd](QPoint from, QPoint to) {
            sendMouse(wnd, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            sendMouse(wnd, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            sendMouse(wnd, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        };
        drag(QPoint(3, 3), QPoint(200, 150));
        drag(QPoint(1916, 1076), QPoint(1000, 600));
        // A moved side keeps the opposite one: the corner dragged to (200, 150) leaves the region
        // from (201, 151) to the screen's last pixel.
        const QRect region(201, 151, 799, 449);
        QCOMPARE(wnd->shareRegion(), region);

        QImage shot;
        const QColor dimmed(255 * 3 / 5, 200 * 3 / 5, 0);
        const auto near = [](QRgb p, const QColor &c) { return PixelCheck::near(p, c, 6); };
        // Inside: the patch as it is, away from the outline and the size label; outside: the
        // patch dimmed (left of the region and below it) and the desktop dimmed.
        QVERIFY2(QTest::qWaitFor([&] {
                     shot = screen();
                     return near(shot.pixel(600, 400), QColor(255, 200, 0)) && near(shot.pixel(150, 400), dimmed)
                            && near(shot.pixel(600, 650), dimmed);
                 }),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(QColor(shot.pixel(600, 400)).name(), QColor(shot.pixel(150, 400)).name(),
                                                          QColor(shot.pixel(600, 650)).name())));
        // The size label: dark over the patch, with light text, at the region's top-left.
        const QRect label(region.topLeft() + QPoint(14, 14), QSize(60, 18));
        QVERIFY(PixelCheck::countNear(shot, label, QColor(255 * 3 / 10, 200 * 3 / 10, 0), 12) > 200);
        QVERIFY(PixelCheck::countNear(shot, label, Qt::white, 60) > 20);
        if (!qEnvironmentVariableIsEmpty("TAVRIN_SCREENSHOT_DIR"))
            shot.save(qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR") + QStringLiteral("/picker_still.png"));

        wnd->startButton()->click();
        QCOMPARE(started.size(), 1);
        const auto rect = started.first().first().value<ScreenShareSelectWnd::ShareRect>();
        QCOMPARE(QRect(rect.x, rect.y, rect.width, rect.height), region);
        wnd->stopShare();
    }
};

QTEST_MAIN(TestWindowCorners)
#include "tst_windowcorners.moc"
