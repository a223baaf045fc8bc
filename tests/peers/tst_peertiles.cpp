// One participant's tile without a room: what its overlays say for the user's state, which
// placeholder it shows, how frames are cropped into it and where a big view lands in the area it
// is given (the classroom's canvas, whose own handling the room tests of the peers cover).
#include "bandframe.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "ppeerfunctionview.h"
#include "ppeervideoview.h"
#include "ppeervideoviewhandlerprivate.h"
#include "ppeervideoviewresources.h"
#include "ppeerview.h"
#include "puser.h"
#include "wyxlog.h"

#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QtTest>

namespace {
// The rows of placeholderAndNotice_data() call this, which works because QtTest runs
// initTestCase(), where the string table is loaded, before it asks for a test's data.
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QSharedPointer<PUser> makeUser(uint uid, int identity, const QString &nick, uint bits = MultiSdk::stage)
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    info.identity = static_cast<unsigned char>(identity);
    info.nick_name = nick.toStdString();
    info.state_bits = bits;
    return QSharedPointer<PUser>::create(info);
}

// Does nothing unless TAVRIN_SCREENSHOT_DIR is set. QVERIFY returns only from this helper: a
// picture that can't be saved fails the running test, but the caller goes on after the call.
void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A list's parent holding one slot in a row and, below it, the area enlarged tiles are laid out
// in, as the classroom window holds its strip and its canvas.
struct Stage
{
    // Declared first because the widgets below take it as their parent; it deletes them, directly
    // or through the list, so the raw pointers need no cleanup.
    QWidget root;
    QWidget *list = new QWidget(&root);
    PPeerView *slot = new PPeerView(list);
    QWidget *canvas = new QWidget(&root);
    PPeerVideoView *tile = slot->videoView();

    explicit Stage(const QSize &canvasSize)
    {
        // Holds the largest canvas of the tests: 60 + 1487 = 1547 across, 200 + 836 = 1036 down.
        // The canvas stands off root's corner, so mixing up the two coordinate systems shows.
        root.resize(1700, 1200);
        list->setGeometry(0, 0, 1700, 190);
        slot->setGeometry(10, 4, 320, 180);
        canvas->setGeometry(60, 200, canvasSize.width(), canvasSize.height());
    }
    // A big tile is a child of root, so its pos() is not relative to the canvas; global
    // coordinates give the offset whichever parent the tile has.
    QPoint onCanvas() const { return canvas->mapFromGlobal(tile->mapToGlobal(QPoint(0, 0))); }
};
} // namespace

// The tile tests build their own slot and users, play the room's part by calling the user's
// setters and onVideoFrame() directly, and read the outcome from handlerPrivate(), signals or
// grabbed pixels. A function ending in _data supplies the rows for the test of the same name.
class TestPeerTiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    }

    void resourcesArePresent()
    {
        const PPeerVideoViewResources &res = PPeerVideoViewResources::instance();
        for (const QImage *image : {&res.micOn, &res.micOff, &res.teamBlue, &res.teamRed, &res.pen, &res.authorized,
                                    &res.bigHead, &res.likes, &res.teacher, &res.assistant})
            QCOMPARE(image->size(), QSize(14, 14));
        QCOMPARE(res.cameraOff.size(), QSize(50, 50));
        QCOMPARE(res.teacherLeave.size(), QSize(50, 50));
        QVERIFY(!res.textScreenCutOut.startsWith(QLatin1String("IDS_")));
        QVERIFY(!res.textMicNoAuth.isEmpty());
    }

    void overlayMarks_data()
    {
        // One value serves as volume and as likes count. The rows sit on both sides of a step: 15
        // gives no bar and 16 the first, 24 still one and 25 the second, while 99 likes are
        // written out and 100 become 99+.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("likes");
        QTest::newRow("15") << 15 << 0 << QStringLiteral("15");
        QTest::newRow("16") << 16 << 1 << QStringLiteral("16");
        QTest::newRow("24") << 24 << 1 << QStringLiteral("24");
        QTest::newRow("25") << 25 << 2 << QStringLiteral("25");
        QTest::newRow("99") << 99 << 5 << QStringLiteral("99");
        QTest::newRow("100") << 100 << 5 << QStringLiteral("99+");
        QTest::newRow("0") << 0 << 0 << QString();
    }

    // Volume bars and the likes mark, and the bars as they are painted over the microphone.
    void overlayMarks()
    {
        QFETCH(int, value);
        QFETCH(int, bars);
        QFETCH(QString, likes);
        QCOMPARE(PPeerVideoViewHandlerPrivate::volumeBars(value), bars);
        QCOMPARE(PPeerVideoViewHandlerPrivate::likesText(value), likes);

        PPeerView slot;
        slot.resize(320, 180);
        auto user = makeUser(7, 6, QStringLiteral("小明"), MultiSdk::stage | MultiSdk::mic);
        user->setVolume(value);
        slot.setUser(user);
        slot.setBackgroundColor(Qt::black);
        const QImage img = slot.videoView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Bar n sits 6 pixels above the icon's top (bottom - 2 - 14), each next one 6 higher.
        const int iconTop = 179 - 2 - 14;
        int painted = 0;
        // Six places are looked at though five bars are the most expected, so one bar too many is
        // caught as well.
        for (int n = 0; n < 6; ++n) {
            // x = 9 is the middle of the icon: a margin of 2 and half of its 14 pixels. The rows
            // looked at are 163 - 6 + 1 = 158 for the first bar, then 152 and so on up to 128 for
            // the sixth.
            const QRgb c = img.pixel(2 + 7, iconTop - 6 - 6 * n + 1);
            if (qGray(c) > 200)
                ++painted;
        }
        QCOMPARE(painted, bars);
    }

    void placeholderAndNotice_data()
    {
        // In devAuth, 1 stands for the microphone and 2 for the camera, so 3 is both. Placeholder
        // 2 needs the camera bit and an afk of 0: in the last row the away notice replaces the one
        // for the devices, and the placeholder goes with it.
        QTest::addColumn<uint>("afk");
        QTest::addColumn<uint>("devAuth");
        QTest::addColumn<int>("placeholder");
        QTest::addColumn<QString>("notice");
        QTest::newRow("live") << 0u << 0u << 0 << QString();
        QTest::newRow("away") << 1u << 0u << 0 << ids("IDS_SCREEN_CUT_OUT");
        QTest::newRow("camera not authorised") << 0u << 2u << 2 << ids("IDS_CMAERA_NO_AUTH");
        QTest::newRow("microphone only") << 0u << 1u << 0 << ids("IDS_MIC_NO_AUTH");
        QTest::newRow("both") << 0u << 3u << 2 << ids("IDS_CMAERA_MIC_NO_AUTH");
        QTest::newRow("away wins") << 1u << 3u << 0 << ids("IDS_SCREEN_CUT_OUT");
    }

    void placeholderAndNotice()
    {
        QFETCH(uint, afk);
        QFETCH(uint, devAuth);
        QFETCH(int, placeholder);
        QFETCH(QString, notice);
        PPeerView slot;
        slot.resize(320, 180);
        auto user = makeUser(7, 6, QStringLiteral("小明"));
        slot.setUser(user);
        user->setAFKState(afk);
        user->setDevAuthState(devAuth);
        PPeerVideoViewHandlerPrivate *d = slot.videoView()->handlerPrivate();
        QCOMPARE(d->placeholder(), placeholder);
        QCOMPARE(d->notice(), notice);
        // A camera that may not be used shows no video, even when frames come.
        slot.show();
        // grab() paints at once, without the event loop, so the tile has been painted for this
        // user before the first frame comes. The other frame tests keep this order.
        slot.videoView()->grab();
        BandFrame bands;
        user->onVideoFrame(0, bands.frame);
        QCOMPARE(d->hasFrame(), placeholder == 0);
    }

    void emptyTeacherTile()
    {
        PPeerView slot;
        slot.resize(320, 180);
        PPeerVideoViewHandlerPrivate *d = slot.videoView()->handlerPrivate();
        QCOMPARE(d->placeholder(), 0);
        slot.setFocusTeacher(true);
        QCOMPARE(d->placeholder(), 1);
        slot.setBackgroundColor(QColor(QStringLiteral("#101010")));
        // Both grabs use the same background, so a difference in the centre comes from the
        // placeholder. Two points are compared because the pictures may agree at one of them.
        const QImage leave = slot.videoView()->grab().toImage();
        slot.setFocusTeacher(false);
        const QImage off = slot.videoView()->grab().toImage();
        // Different pictures in the centre, the same background at the edge.
        QVERIFY(leave.pixel(160, 90) != off.pixel(160, 90) || leave.pixel(150, 80) != off.pixel(150, 80));
        QCOMPARE(leave.pixel(2, 2), off.pixel(2, 2));
    }

    // The same user again changes nothing; another one first loses the old frame callback.
    void rebindingAUser()
    {
        PPeerView slot;
        slot.resize(320, 180);
        slot.show();
        auto a = makeUser(7, 6, QStringLiteral("a"));
        auto b = makeUser(8, 6, QStringLiteral("b"));
        slot.setUser(a);
        slot.videoView()->grab();
        BandFrame bands;
        a->onVideoFrame(0, bands.frame);
        PPeerVideoViewHandlerPrivate *d = slot.videoView()->handlerPrivate();
        QVERIFY(d->hasFrame());
        // A new object with the same uid 7: users are told apart by uid, not by pointer, so the
        // slot keeps the object it had, and its frame.
        slot.setUser(makeUser(7, 6, QStringLiteral("a again")));
        QVERIFY(d->hasFrame());
        QCOMPARE(slot.getUser(), a);
        slot.setUser(b);
        QVERIFY(!d->hasFrame());
        slot.videoView()->grab();
        // The first user still gets a frame after losing the slot, as can happen with a late one;
        // it must not show up in the second user's tile.
        a->onVideoFrame(0, bands.frame);
        QVERIFY(!d->hasFrame());
        b->onVideoFrame(1, bands.frame); // not a camera picture
        QVERIFY(!d->hasFrame());
        b->onVideoFrame(0, bands.frame);
        QVERIFY(d->hasFrame());
        QSignalSpy changes(b.data(), &PUser::sigDataChanged);
        slot.setUser(nullptr);
        QCOMPARE(slot.getUid(), 0u);
        QVERIFY(!d->hasFrame());
    }

    void frameIsCroppedToTheTile()
    {
        PPeerView slot;
        // The frame is 320 x 240 and the tile 320 x 180, so at full width 60 of the frame's 240
        // rows have no room and are cut off.
        slot.resize(320, 180);
        slot.show();
        auto user = makeUser(7, 6, QString());
        slot.setUser(user);
        PPeerVideoView *tile = slot.videoView();
        QCOMPARE(tile->size(), QSize(320, 180));
        tile->grab();
        BandFrame bands;
        user->onVideoFrame(0, bands.frame);
        QCOMPARE(tile->handlerPrivate()->frameSize(), QSize(320, 240));
        QVERIFY(BandFrame::croppedRight(tile->grab().toImage()));
        // A broken frame (strides shorter than a row) is dropped, not read past its rows.
        MultiSdk::VideoFrame broken = bands.frame;
        // Only the copy is changed, so bands.frame stays good for the frames sent later. Ten bytes
        // can't hold a row of 320 pixels; the frame is refused and the picture held before goes
        // too, which leaves hasFrame() false.
        broken.stride_y = 10;
        user->onVideoFrame(0, broken);
        QVERIFY(!tile->handlerPrivate()->hasFrame());
        // Hidden: frames are dropped.
        user->onVideoFrame(0, bands.frame);
        QVERIFY(tile->handlerPrivate()->hasFrame());
        slot.hide();
        // The tile held a picture when it was hidden, so false here means that the old one is gone
        // too, not just the new one refused.
        user->onVideoFrame(0, bands.frame);
        QVERIFY(!tile->handlerPrivate()->hasFrame());
    }

    void handUpOverlay_data()
    {
        // Zero and negative times fall back to 5000 ms. The label is a square as wide as the tile
        // but at most 120: 100 stays 100, while 240 and 320 give 120.
        QTest::addColumn<int>("msec");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("side");
        QTest::newRow("0, narrow") << 0 << 100 << 5000 << 100;
        QTest::newRow("-5, wide") << -5 << 240 << 5000 << 120;
        QTest::newRow("2000") << 2000 << 320 << 2000 << 120;
    }

    void handUpOverlay()
    {
        QFETCH(int, msec);
        QFETCH(int, width);
        QFETCH(int, interval);
        QFETCH(int, side);
        PPeerView slot;
        slot.resize(width, width * 9 / 16);
        slot.show();
        slot.setUser(makeUser(7, 6, QStringLiteral("a")));
        PPeerVideoView *tile = slot.videoView();
        tile->fitToOriginView();
        tile->doHandUp(msec);
        QVERIFY(tile->handUpTimer()->isActive());
        QCOMPARE(tile->handUpTimer()->interval(), interval);
        QCOMPARE(tile->handUpLabel()->size(), QSize(side, side));
        // The label stands on the tile's bottom edge and may be taller than the tile: at 100 x 56
        // its bottom is 55 and its top 55 - 99 = -44.
        QCOMPARE(tile->handUpLabel()->geometry().bottom(), tile->height() - 1);
        // A second hand-up restarts it; the timer's end hides it.
        tile->doHandUp(msec);
        QVERIFY(tile->handUpLabel()->isVisible());
        // Emitting the signal by hand runs the connected slots at once, so the test needn't wait
        // the 2 or 5 seconds.
        QMetaObject::invokeMethod(tile->handUpTimer(), "timeout");
        QVERIFY(!tile->handUpLabel()->isVisible());
    }

    void praiseOncePerSecond()
    {
        PPeerView slot;
        slot.resize(320, 180);
        auto user = makeUser(7, 6, QStringLiteral("a"));
        slot.setUser(user);
        PPeerVideoView *tile = slot.videoView();
        // A hidden tile never plays it.
        user->setPraiseCount(1, true);
        QVERIFY(!tile->isPraising());
        slot.show();
        tile->fitToOriginView();
        user->setPraiseCount(2, true);
        QVERIFY(tile->isPraising());
        // QPointer goes null when the animation is deleted, so the comparison below would also
        // fail if the third praise replaced the running one.
        QPointer<KX::LottieView> first = tile->praiseAnimation();
        QVERIFY(first);
        user->setPraiseCount(3, true);
        QCOMPARE(tile->praiseAnimation(), first.data());
        QTRY_VERIFY_WITH_TIMEOUT(!tile->isPraising(), 10000);
    }

    void bigViewGeometry_data()
    {
        // The expected tile is 22% of the canvas wide and 16:9: 1487 * 0.22 = 327 and 327 * 9 / 16
        // = 184, or 176 x 99 on 800 x 450. Cell -1 lands in the corner; cell 5 is one tile right
        // and one down, as in a grid of four columns counted from 0.
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QRect>("expected");
        // The record the tile keeps for the room: x, width and height in the room's units.
        QTest::addColumn<QList<int>>("record");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("first big view") << QSize(1487, 836) << -1 << QRect(0, 0, 327, 184) << QList<int>{0, 327, 184}
                                        << QSize(256, 144);
        // In the record, x counts 19200 units across the canvas: 327 / 1487 * 19200 = 4222.
        QTest::newRow("grid cell 5") << QSize(1487, 836) << 5 << QRect(327, 184, 327, 184)
                                     << QList<int>{4222, 327, 184} << QSize(256, 144);
        // Width and height are recorded as on a canvas of 1487 x 836 and cut to whole numbers: 99
        // * 836 / 450 = 183.9 becomes 183. The minimum of 256 x 144 shrinks by the same ratio, 256
        // * 800 / 1487 = 137.
        QTest::newRow("small canvas") << QSize(800, 450) << -1 << QRect(0, 0, 176, 99) << QList<int>{0, 327, 183}
                                      << QSize(137, 77);
    }

    void bigViewGeometry()
    {
        QFETCH(QSize, canvas);
        QFETCH(int, cell);
        QFETCH(QRect, expected);
        QFETCH(QList<int>, record);
        QFETCH(QSize, minimum);
        Stage stage(canvas);
        auto user = makeUser(7, 6, QStringLiteral("a"));
        user->setBigPos(PUser::BigPos(cell));
        stage.slot->setUser(user);
        PPeerVideoView *tile = stage.tile;
        // A tile dropped on the canvas is the classroom's (the peers' room test drags one there).
        tile->setShowType(PPeerVideoViewHandler::ShowBig);
        QCOMPARE(tile->parentWidget(), &stage.root);
        tile->adjuestWidthWidget(stage.canvas);
        QCOMPARE(QRect(stage.onCanvas(), tile->size()), expected);
        const KX::UserCameraState state = tile->bigViewState();
        QCOMPARE(state.uid, 7);
        QCOMPARE(state.x, record.value(0));
        QCOMPARE(state.width, record.value(1));
        QCOMPARE(state.height, record.value(2));
        QCOMPARE(state.position, cell);
        QCOMPARE(tile->minimumSize(), minimum);
        // Closing it puts it back into its slot.
        QSignalSpy closed(tile, &PPeerVideoView::sigBigClosed);
        tile->doBigChanged(false);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(tile->parentWidget(), stage.slot);
        QCOMPARE(tile->geometry(), stage.slot->rect());
    }

    void roomRecordPlacesTheTile_data()
    {
        // A record applies when it carries the tile's own uid and the tile is shown big; each of
        // the last two rows breaks one of the two conditions.
        QTest::addColumn<int>("uid");
        QTest::addColumn<bool>("big");
        QTest::addColumn<bool>("applied");
        QTest::newRow("own record") << 7 << true << true;
        QTest::newRow("another user's") << 8 << true << false;
        QTest::newRow("not big") << 7 << false << false;
    }

    void roomRecordPlacesTheTile()
    {
        QFETCH(int, uid);
        QFETCH(bool, big);
        QFETCH(bool, applied);
        Stage stage(QSize(800, 450));
        auto user = makeUser(7, 6, QStringLiteral("a"));
        stage.slot->setUser(user);
        PPeerVideoView *tile = stage.tile;
        tile->setShowType(big ? PPeerVideoViewHandler::ShowBig : PPeerVideoViewHandler::ShowDragging);
        const QRect before = tile->geometry();
        KX::UserCameraState record;
        record.uid = uid;
        // Half of the room's 19200 x 10800 units, so the corner lands in the middle of the 800 x
        // 450 canvas. The size is scaled from 1487 x 836 and cut: 371 * 800 / 1487 = 199.6 gives
        // 199, and 209 * 450 / 836 = 112.5 gives 112.
        record.x = 9600;
        record.y = 5400;
        record.width = 371;
        record.height = 209;
        record.position = 2;
        tile->applyBigViewState(stage.canvas, record);
        if (applied) {
            QCOMPARE(stage.onCanvas(), QPoint(400, 225));
            QCOMPARE(tile->size(), QSize(199, 112));
            QCOMPARE(user->getBigPos().toIndex(), 2);
        } else {
            QCOMPARE(tile->geometry(), before);
        }
        // The bounds follow the canvas either way, for the tile's own uid.
        if (uid == 7)
            QCOMPARE(tile->bigBounds(), QRect(stage.canvas->geometry()));
        // A hostile record stays inside integer range, and an applied one inside the canvas.
        record.uid = 7;
        // These are the ends of the 32-bit range: scaling or negating them in 32 bits would
        // overflow.
        record.x = std::numeric_limits<qint32>::max();
        record.width = std::numeric_limits<qint32>::min();
        const QRect kept(stage.onCanvas(), tile->size());
        tile->applyBigViewState(stage.canvas, record);
        const QRect placed(stage.onCanvas(), tile->size());
        // The condition is big, not applied: the record now carries uid 7, so the tile that
        // refused another user's record takes this one.
        if (big)
            QVERIFY2(QRect(QPoint(), stage.canvas->size()).contains(placed),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
        else
            QCOMPARE(placed, kept);
    }

    void screenShareParksBigViews()
    {
        Stage stage(QSize(1487, 836));
        auto user = makeUser(7, 6, QStringLiteral("a"), MultiSdk::stage | MultiSdk::big_head);
        stage.slot->setUser(user);
        PPeerVideoView *tile = stage.tile;
        tile->setShowType(PPeerVideoViewHandler::ShowBig);
        tile->adjuestWidthWidget(stage.canvas);
        const QRect big = tile->geometry();
        // The manager is one object for the whole process, so the test has to leave the flag at
        // false. The checks follow each call directly: the tile reacts before
        // setScreenShareReceiving() returns.
        PCourseManager::getInstance()->setScreenShareReceiving(true);
        QCOMPARE(tile->showType(), PPeerVideoViewHandler::ShowBigSuspended);
        QCOMPARE(tile->parentWidget(), stage.slot);
        QVERIFY(!tile->isResizable());
        QSignalSpy geometry(tile, &PPeerVideoView::sigBigGeometryChanged);
        PCourseManager::getInstance()->setScreenShareReceiving(false);
        QCOMPARE(tile->showType(), PPeerVideoViewHandler::ShowBig);
        QCOMPARE(tile->geometry(), big);
        QCOMPARE(geometry.size(), 1);
        QCOMPARE(geometry.first().at(1).toBool(), true);
    }

    void tileScreenshots()
    {
        QWidget host;
        host.resize(3 * 324 + 4, 190);
        host.setStyleSheet(QStringLiteral("background:#333333;"));
        struct Row
        {
            int identity;
            QString nick;
            uint bits;
            int volume;
            int praise;
            uint group;
        };
        const Row rows[] = {{9, QStringLiteral("王老师"), MultiSdk::stage | MultiSdk::mic, 60, 0, 0},
                            {12, QStringLiteral("李助教"), MultiSdk::stage, 0, 0, 0},
                            {6, QStringLiteral("小明同学"), MultiSdk::stage | MultiSdk::mic | MultiSdk::auth | MultiSdk::pen,
                             100, 120, 3}};
        int x = 4;
        BandFrame bands;
        for (const Row &r : rows) {
            auto *slot = new PPeerView(&host);
            slot->setGeometry(x, 4, 320, 180);
            x += 324;
            MultiSdk::UserInfo info;
            // x has moved on already, so the uids are 700 + 328 = 1028, then 1352 and 1676.
            info.uid = uint(700 + x);
            info.identity = static_cast<unsigned char>(r.identity);
            info.nick_name = r.nick.toStdString();
            info.state_bits = r.bits;
            info.group_id = r.group;
            info.group_name = "第三组";
            auto user = QSharedPointer<PUser>::create(info);
            user->setVolume(r.volume);
            user->setPraiseCount(r.praise, false);
            user->setPKTeam(r.identity == 6 ? 1 : -1);
            slot->setUser(user);
            // The local pointer ends with each pass; the property holds a reference for as long as
            // the slot lives, so the user is still there when frames are sent below.
            slot->setProperty("user", QVariant::fromValue(user));
        }
        // Shown before the frames are sent, since a hidden tile drops them.
        host.show();
        for (PPeerView *slot : host.findChildren<PPeerView *>()) {
            slot->videoView()->grab();
            slot->getUser()->onVideoFrame(0, bands.frame);
        }
        saveShot(&host, QStringLiteral("tiles"));
        // The bar is a child of host yet lives on the stack. Declared after host, it is destroyed
        // first and takes itself off host's children; in the other order host would delete it.
        PPeerFunctionView bar(host.findChildren<PPeerView *>().last()->videoView(), &host);
        bar.setUser(host.findChildren<PPeerView *>().last()->getUser());
        QCOMPARE(bar.size(), QSize(176, 36));
    }
};

QTEST_MAIN(TestPeerTiles)
#include "tst_peertiles.moc"
