/*
 * Drives KX::LottieView as a program would and checks its timer, size, painting, looping and end
 * of playback. Animations are mostly the rectangle fixture with some values replaced, written to a
 * temporary directory and loaded by path. Frames are prepared by the shared BatchRenderer, so
 * paintFrame() waits for the current one before it grabs the widget. The expected frame numbers
 * show the split of work: painting moves the view on by one frame, while a tick, triggered by hand
 * through runTick(), notices that a single pass is over and reports it.
 */
#include "batchrenderer.h"
#include "bmbase.h"
#include "lottieview.h"
#include "simplelottieview.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMovie>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(":/fixtures/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QTimer *frameTimer(KX::LottieView &view)
{
    // Finds the timer as a child object of the view, which gives access to its interval and state
    // without a public accessor.
    return view.findChild<QTimer *>();
}

bool frameReady(KX::LottieView &view)
{
    return BatchRenderer::getInstance()->cachedFrame(&view, view.currentFrame()) != nullptr;
}

void runTick(KX::LottieView &view)
{
    // Calls the slot by name, so it has to stay invokable under that name. The direct connection
    // means the tick is done when this returns.
    QMetaObject::invokeMethod(&view, "render", Qt::DirectConnection);
}

} // namespace

class TestLottieView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tick_data();
    void tick();
    void naturalSize();
    void scaledToTheWidget_data();
    void scaledToTheWidget();
    void oneLoopFinishesOnce();
    void deletesItselfWhenFinished();
    void loopsWithoutEnd();
    void stopPlaysAgainFromTheStart();
    void playsWhileVisible();
    void playAndPause();
    void missingFile();
    void interfaceAndSimpleView();
    void programAnimations_data();
    void programAnimations();
    void handUpMovie();

private:
    // Writes the rectangle fixture (100 x 100, a red square from 30 to 70) with other values.
    QString animationFile(const QJsonObject &changes);
    // Paints the current frame once it is ready, as an expose of the widget would.
    QImage paintFrame(KX::LottieView &view);

    // Deletes the written files together with the test object.
    QTemporaryDir m_dir;
    // Numbers the files, so two views in one test do not overwrite each other's animation.
    int m_fileCount = 0;
};

void TestLottieView::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestLottieView::animationFile(const QJsonObject &changes)
{
    QJsonObject root = QJsonDocument::fromJson(fixture("rect_fill")).object();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // A null value removes the key, which is how the row with the missing frame rate is made.
        if (it.value().isNull())
            root.remove(it.key());
        else
            root.insert(it.key(), it.value());
    }
    const QString path = m_dir.filePath(QStringLiteral("animation%1.json").arg(++m_fileCount));
    QFile file(path);
    // The file is closed, and with that flushed, when it goes out of scope on return, before a
    // view opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) <= 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QImage TestLottieView::paintFrame(KX::LottieView &view)
{
    // Waiting runs the event loop for up to 2 seconds. On a timeout the null image makes the
    // caller's own check fail, so the report names the right test.
    if (!QTest::qWaitFor([&] { return frameReady(view); }, 2000)) {
        qWarning("frame %d of the view is not ready", view.currentFrame());
        return QImage();
    }
    // grab() paints the widget even if it was never shown.
    return view.grab().toImage();
}

void TestLottieView::tick_data()
{
    QTest::addColumn<QJsonValue>("frameRate");
    QTest::addColumn<int>("interval");

    // The interval is 1000 / rate in whole milliseconds: 40 for 25 and 33 for both 30 and 29.97. A
    // rate that is zero, negative or absent falls back to 16.
    QTest::newRow("25") << QJsonValue(25) << 40;
    QTest::newRow("30") << QJsonValue(30) << 33;
    QTest::newRow("29.97") << QJsonValue(29.97) << 33;
    QTest::newRow("0") << QJsonValue(0) << 16;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Null) << 16;
    QTest::newRow("negative") << QJsonValue(-5) << 16;
}

void TestLottieView::tick()
{
    QFETCH(QJsonValue, frameRate);
    QFETCH(int, interval);

    KX::LottieView view(animationFile({{"fr", frameRate}}), 0);
    QCOMPARE(frameTimer(view)->interval(), interval);
    QVERIFY(!frameTimer(view)->isSingleShot());
}

void TestLottieView::naturalSize()
{
    KX::LottieView natural(animationFile({}), KX::LottieView::NaturalSize);
    // Equal minimum and maximum sizes fix the widget. Without the flag, 100 x 100 is just the
    // starting size and the widget can be resized.
    QCOMPARE(natural.minimumSize(), QSize(100, 100));
    QCOMPARE(natural.maximumSize(), QSize(100, 100));

    KX::LottieView scaled(animationFile({}), 0);
    QCOMPARE(scaled.size(), QSize(100, 100));
    QCOMPARE(scaled.minimumSize(), QSize(0, 0));
}

void TestLottieView::scaledToTheWidget_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    // In a 50 x 200 widget the square covers x 15..35 and y 60..140.
    QTest::newRow("scaled") << 0 << QPoint(25, 100) << QPoint(25, 50);
    QTest::newRow("scaled, left of the square") << 0 << QPoint(17, 62) << QPoint(12, 100);
    // At its natural size the view stays 100 x 100 and paints unscaled.
    QTest::newRow("natural size") << int(KX::LottieView::NaturalSize) << QPoint(50, 50) << QPoint(25, 50);
}

void TestLottieView::scaledToTheWidget()
{
    QFETCH(int, flags);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);

    KX::LottieView view(animationFile({}), flags);
    // Has no effect in the natural size row, where the size is fixed; its points are therefore
    // those of the unscaled square from 30 to 70.
    view.resize(50, 200);
    const QImage image = paintFrame(view);
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(inside), QColor(Qt::red));
    QVERIFY(image.pixelColor(outside) != QColor(Qt::red));
}

void TestLottieView::oneLoopFinishesOnce()
{
    KX::LottieView view(animationFile({{"ip", 0}, {"op", 3}}), KX::LottieView::PlayOnce | KX::LottieView::AutoPlay);
    QSignalSpy finished(&view, &KX::LottieView::finished);
    QVERIFY(frameTimer(view)->isActive());

    // The last frame is included, so op 3 means four frames, 0 to 3.
    for (int frame = 0; frame <= 3; ++frame) {
        QCOMPARE(view.currentFrame(), frame);
        QVERIFY(!paintFrame(view).isNull());
        runTick(view);
    }
    // The pass from ip to op is over: left one past the last frame, stopped, told once.
    QCOMPARE(view.currentFrame(), 4);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!frameTimer(view)->isActive());
    // A further tick after the end must not report it again.
    runTick(view);
    QCOMPARE(finished.count(), 1);

    // Shown again, it must not report the end a second time.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.hide();
    view.show();
    runTick(view);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!frameTimer(view)->isActive());

    // stop() and play() run it again from the first frame.
    view.hide();
    view.stop();
    QCOMPARE(view.currentFrame(), 0);
    view.play();
    QVERIFY(frameTimer(view)->isActive());
    for (int frame = 0; frame <= 3; ++frame)
        QVERIFY(!paintFrame(view).isNull());
    runTick(view);
    QCOMPARE(finished.count(), 2);
}

void TestLottieView::deletesItselfWhenFinished()
{
    // QPointer turns null when the view is destroyed, so the test can watch the deletion without
    // touching a dangling pointer.
    QPointer<KX::LottieView> view = new KX::LottieView(animationFile({{"ip", 0}, {"op", 1}}), 0x46);
    QSignalSpy finished(view.data(), &KX::LottieView::finished);
    QVERIFY(!paintFrame(*view).isNull());
    QVERIFY(!paintFrame(*view).isNull());
    runTick(*view);
    QCOMPARE(finished.count(), 1);
    // The deletion need not have happened when the tick returns, so it is waited for with the
    // event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), 2000);
}

void TestLottieView::loopsWithoutEnd()
{
    KX::LottieView view(animationFile({{"ip", 2}, {"op", 4}}), KX::LottieView::AutoPlay);
    QSignalSpy finished(&view, &KX::LottieView::finished);
    QCOMPARE(view.firstFrame(), 2);
    QCOMPARE(view.lastFrame(), 4);
    QCOMPARE(view.currentFrame(), 2);
    // From 2 to 4 inclusive is a cycle of three frames, after which the view returns to its first
    // frame, not to 0.
    for (int frame : {2, 3, 4, 2, 3}) {
        QCOMPARE(view.currentFrame(), frame);
        QVERIFY(!paintFrame(view).isNull());
        runTick(view);
    }
    QCOMPARE(view.currentFrame(), 4);
    QCOMPARE(finished.count(), 0);
    QVERIFY(frameTimer(view)->isActive());
}

void TestLottieView::stopPlaysAgainFromTheStart()
{
    KX::LottieView view(animationFile({{"ip", 0}, {"op", 20}}), KX::LottieView::AutoPlay);
    for (int frame = 0; frame < 6; ++frame)
        QVERIFY(!paintFrame(view).isNull());
    QCOMPARE(view.currentFrame(), 6);
    view.stop();
    view.play();
    QCOMPARE(view.currentFrame(), 0);
    QVERIFY(!paintFrame(view).isNull());
    // One paint after the restart gives frame 1, so stop() has really reset the position and not
    // just the number shown.
    QCOMPARE(view.currentFrame(), 1);
}

void TestLottieView::playsWhileVisible()
{
    KX::LottieView view(animationFile({}), 0);
    QVERIFY(!frameTimer(view)->isActive());
    view.show();
    QVERIFY(frameTimer(view)->isActive());
    view.hide();
    QVERIFY(!frameTimer(view)->isActive());
    // Shown or hidden by other means (a parent, setVisible) behaves the same.
    view.setVisible(true);
    QVERIFY(frameTimer(view)->isActive());
    view.setVisible(false);
    QVERIFY(!frameTimer(view)->isActive());
}

void TestLottieView::playAndPause()
{
    KX::LottieView view(animationFile({}), 0);
    view.pause();
    QVERIFY(!frameTimer(view)->isActive());
    view.play();
    // Calls to play() are not counted: after two of them a single pause() must stop the timer.
    view.play();
    QVERIFY(frameTimer(view)->isActive());
    view.pause();
    QVERIFY(!frameTimer(view)->isActive());
    view.pause();
    QVERIFY(!frameTimer(view)->isActive());
}

void TestLottieView::missingFile()
{
    KX::LottieView view(QStringLiteral(":/Lottie/NoSuchAnimation.json"), 0x46);
    QSignalSpy finished(&view, &KX::LottieView::finished);
    QVERIFY(!frameTimer(view)->isActive());
    QCOMPARE(frameTimer(view)->interval(), 16);
    // The path that failed to load is not kept, and the renderer has no frames for the view, so a
    // tick must pass quietly without reporting an end.
    QVERIFY(view.path().isEmpty());
    QVERIFY(view.animationJson().isEmpty());
    runTick(view);
    QVERIFY(!BatchRenderer::getInstance()->cachedFrame(&view, 0));
    QVERIFY(!BatchRenderer::getInstance()->gotoFrame(&view, 0));
    QCOMPARE(finished.count(), 0);
}

void TestLottieView::interfaceAndSimpleView()
{
    const QString path = animationFile({{"ip", 1}, {"op", 9}});
    KX::SimpleLottieView view(path);
    QCOMPARE(view.flags(), 0x3c);
    KX::ILottie *animation = qobject_cast<KX::ILottie *>(&view);
    // The cast through the meta-object system must give the same address as the compiler's own
    // conversion to the interface.
    QCOMPARE(animation, static_cast<KX::ILottie *>(&view));
    QCOMPARE(animation->firstFrame(), 1);
    QCOMPARE(animation->lastFrame(), 9);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(animation->animationJson(), file.readAll());
    QCOMPARE(view.maximumSize(), QSize(100, 100));
    QVERIFY(frameTimer(view)->isActive());
}

void TestLottieView::programAnimations_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("playing") << ":/Lottie/PlayingAnimation.json";
    QTest::newRow("praise") << ":/Lottie/PraiseAnimation.json";
    QTest::newRow("signing in") << ":/Image/Login/logining.json";
}

void TestLottieView::programAnimations()
{
    QFETCH(QString, path);

    KX::LottieView view(path, KX::LottieView::NaturalSize);
    QVERIFY(view.lastFrame() > view.firstFrame());
    QVERIFY(view.minimumWidth() > 0);
    // Every frame is prepared and painted in turn, and the animation shows something.
    view.play();
    // Both ends count, hence the added 1.
    const int frames = view.lastFrame() - view.firstFrame() + 1;
    int paintedFrames = 0;
    for (int i = 0; i < frames; ++i) {
        const QImage image = paintFrame(view);
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("frame %1 not ready").arg(view.currentFrame())));
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y) {
            // The search stops at the first pixel that differs from the window colour.
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = image.pixelColor(x, y) != view.palette().window().color();
        }
        paintedFrames += painted;
    }
    // Some frames may be blank, for instance during a fade, so more than half is enough.
    QVERIFY(paintedFrames > frames / 2);
    // Painting exactly one full pass must bring the view back to its start.
    QCOMPARE(view.currentFrame(), view.firstFrame());
}

void TestLottieView::handUpMovie()
{
    QMovie movie(QStringLiteral(":/Lottie/Handup.gif"));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), 8);
    for (int frame = 0; frame < 8; ++frame) {
        // A new QMovie stands before its first frame, so eight jumps visit frames 0 to 7.
        QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentImage().size(), QSize(48, 48));
    }
}

QTEST_MAIN(TestLottieView)
#include "tst_lottieview.moc"
