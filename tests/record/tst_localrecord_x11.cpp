// Recording a real window on the display: the picture with the cursor in the file, and the
// record button's file inside the recording folder whatever the course is called.

#include "audiodevices.h"
#include "globalconfig.h"
#include "localrecordcontrol.h"
#include "mediatools.h"
#include "pmediafilerecord.h"
#include "ppathmanager.h"
#include "temphome.h"

#include <QtTest>
#include <QCursor>
#include <QDirIterator>
#include <QPainter>
#include <QWidget>

#include <cstring>

using namespace MediaFileRecorder;

namespace {

// Window and file are both 16:9, so a window point maps to the frame by 4/3 on each axis: the
// pointer's 240,135 lands at 320,180.
const QSize kWindow(960, 540);
const QSize kRecorded(1280, 720);
// Top-left, top-right, bottom-left, bottom-right, the order in which windowIntoFile lists its
// centres.
constexpr QRgb kQuadrants[4] = {0xffc81e1e, 0xff1eb43c, 0xff1e3cc8, 0xffdcc81e};
// Far from the four quadrant colours and the white square, so finding it in a frame means the
// cursor was drawn.
constexpr QRgb kMagenta = 0xffff00ff;
// Where the pointer rests, in the window; inside the top-left quadrant.
const QPoint kPointer(240, 135);

// Four coloured quadrants and a white square running along the middle, 25 times a second.
class PatternWindow : public QWidget
{
public:
    // The cursor is a plain block with its hot spot at 0,0, so it spreads right and down from the
    // pointer's place.
    PatternWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // Qt then leaves the background unerased, so paintEvent has to cover the whole window
        // itself; the four quadrants do.
        setAttribute(Qt::WA_OpaquePaintEvent);
        QPixmap cursor(16, 16);
        cursor.fill(QColor(kMagenta));
        setCursor(QCursor(cursor, 0, 0));
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int w = width() / 2;
        const int h = height() / 2;
        painter.fillRect(0, 0, w, h, QColor(kQuadrants[0]));
        painter.fillRect(w, 0, width() - w, h, QColor(kQuadrants[1]));
        painter.fillRect(0, h, w, height() - h, QColor(kQuadrants[2]));
        painter.fillRect(w, h, width() - w, height() - h, QColor(kQuadrants[3]));
        // The square covers window rows 250 to 289, about 333 to 387 in the recorded frame. At 12
        // pixels a step it crosses the 960 pixels in 80 steps, or 3.2 seconds.
        painter.fillRect((m_step * 12) % width(), h - 20, 40, 40, Qt::white);
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

QString screenshotDir()
{
    return qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/record"));
}

} // namespace

// The home and the window are made once and shared by the cases, so a case must clear away what an
// earlier row left behind.
class TestLocalRecordX11 : public QObject
{
    Q_OBJECT
private:
    TempHome *m_home = nullptr;
    PatternWindow *m_window = nullptr;

private slots:
    void initTestCase()
    {
        m_home = new TempHome;
        QVERIFY(m_home->isValid());
        // The machine's free disk space is not what these cases are about.
        PPathManager::getInstance()->setSpaceProbe([](const QString &) { return qint64(64) << 30; });
        QVERIFY(QDir().mkpath(screenshotDir()));
        m_window = new PatternWindow;
        m_window->setGeometry(QRect(QPoint(120, 100), kWindow));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCursor::setPos(m_window->mapToGlobal(kPointer));
        // The display moves the pointer in its own time, so the position is polled until it
        // arrives.
        QTRY_COMPARE(QCursor::pos(), m_window->mapToGlobal(kPointer));
    }

    void cleanupTestCase()
    {
        // Deleted here because a widget has to go before the application object that QTEST_MAIN
        // holds.
        delete m_window;
        delete m_home;
    }

    void windowIntoFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("mp4") << 0;
        QTest::newRow("flv") << 1;
    }

    void windowIntoFile()
    {
        QFETCH(int, format);
        const QString path = screenshotDir() + QStringLiteral("/classroom.") + RecordFormatName(format);
        // A file left by an earlier run could otherwise satisfy the checks below; it does not
        // matter if there was none.
        QFile::remove(path);
        RECORD_INFO info;
        QVERIFY(KX::LocalRecordControl::FillRecordInfo(&info, path, RecordResolutionSize(1), format));
        PMediaFileRecord record;
        QCOMPARE(record.SetRecordInfo(info, m_window->winId()), 0);
        // No sound server here: both captures fail and the recording goes on with a silent track.
        const bool soundServer = !Platform::audioDevices(Platform::AudioDeviceKind::Output).isEmpty();
        // Without a sound server the start answers non-zero, yet the next check still requires a
        // running recording.
        QCOMPARE(record.StartRecord(), soundServer ? 0 : 0x18);
        QVERIFY(record.IsRecording());
        // Waiting in the event loop keeps the window's timer and painting going; a plain sleep
        // would freeze the pattern.
        QTest::qWait(2000); // two seconds of the window painting
        QCOMPARE(record.StopRecord(), 0);

        QCOMPARE(MediaTools::streams(path), QStringList({"h264,1280,720", "aac"}));
        const double seconds = MediaTools::duration(path);
        QVERIFY2(seconds > 1.7 && seconds < 2.4, qPrintable(QString::number(seconds)));
        if (!soundServer) {
            const QVector<qint16> sound = MediaTools::sound(path);
            // The sample count comes first, so the zero level below is measured over a track that
            // really holds sound data.
            QVERIFY(sound.size() > 48000);
            QCOMPARE(MediaTools::rms(sound, 0, seconds), 0.0);
        }
        const QImage frame = MediaTools::frameAt(path, 1.0, kRecorded);
        QVERIFY(!frame.isNull());
        QVERIFY(frame.save(screenshotDir() + QStringLiteral("/classroom-%1.png").arg(RecordFormatName(format))));
        const QPoint centres[4] = {{320, 180}, {960, 180}, {320, 540}, {960, 540}};
        // Each sample lies 60 pixels above its quadrant's centre, because the top-left centre,
        // 320,180, is exactly where the cursor's block begins.
        for (int q = 0; q < 4; ++q)
            QVERIFY2(MediaTools::near(frame.pixel(centres[q] + QPoint(0, -60)), kQuadrants[q], 24),
                     qPrintable(QStringLiteral("quadrant %1: %2").arg(q).arg(frame.pixel(centres[q] + QPoint(0, -60)), 0, 16)));
        // The cursor's 16 x 16 block, scaled by 4/3, from the pointer's place on.
        const QPoint cursorAt = kPointer * 4 / 3 + QPoint(10, 10);
        QVERIFY2(MediaTools::near(frame.pixel(cursorAt), kMagenta, 40),
                 qPrintable(QString::number(frame.pixel(cursorAt), 16)));
        // The block is about 21 pixels wide in the frame, from 320,180 to 341,201. This point,
        // 360,220, lies past it and must show the quadrant again.
        QVERIFY(MediaTools::near(frame.pixel(cursorAt + QPoint(30, 30)), kQuadrants[0], 24));
        // The square moves: the file is not one picture.
        const QImage later = MediaTools::frameAt(path, 1.6, kRecorded);
        // The strip of rows 320 to 399 holds the square's whole path. In 0.6 seconds it moves
        // about 15 steps, 240 frame pixels, well short of a full lap back to the same place.
        QVERIFY(later.copy(0, 320, 1280, 80) != frame.copy(0, 320, 1280, 80));
    }

    void recordButtonKeepsFileInFolder_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("namePart");
        // Each dot and slash becomes one underscore: the six characters before the x give six.
        QTest::newRow("climbs out") << QStringLiteral("../../x") << QStringLiteral("______x");
        QTest::newRow("sub-folder") << QStringLiteral("a/b") << QStringLiteral("a_b");
        QTest::newRow("back slash") << QStringLiteral("a\\b") << QStringLiteral("a_b");
        QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("__");
        QTest::newRow("plain") << QStringLiteral("Math") << QStringLiteral("Math");
    }

    void recordButtonKeepsFileInFolder()
    {
        QFETCH(QString, course);
        QFETCH(QString, namePart);
        const QString folder = m_home->path() + QStringLiteral("/videos/rec");
        // The rows share one home, so an earlier row's file would show up in the search at the
        // end.
        QDir(folder).removeRecursively();
        // These settings outlive the case, so each row sets them before the click; format 0 gives
        // the .mp4 and resolution 1 the 1280 by 720 checked below.
        KX::GlobalConfig::GetInstance().SetLocalRecordDir(folder);
        KX::GlobalConfig::GetInstance().SetLocalRecordFormat(0);
        KX::GlobalConfig::GetInstance().SetLocalRecordResolution(1);

        KX::LocalRecordControl control(m_window);
        control.setCourseName(course);
        QSignalSpy changed(&control, &KX::LocalRecordControl::recordingChanged);
        control.OnLocalRecordClicked(QPoint(10, 10), QSize(30, 30));
        QVERIFY(control.isRecording());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        // Leaves time for some frames to reach the file, whose video stream is read below.
        QTest::qWait(400);
        control.stopLocalRecordImp(QStringLiteral("active close"));
        QVERIFY(!control.isRecording());

        const QFileInfo file(control.localRecordFile());
        // Compares the direct parent, so a file in a sub-folder fails just as one outside the
        // folder does.
        QCOMPARE(file.absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY2(file.fileName().startsWith(namePart + QLatin1Char('_')), qPrintable(file.fileName()));
        QVERIFY(file.fileName().endsWith(QLatin1String(".mp4")));
        // With no streams, value(0) gives an empty string and the comparison fails instead of
        // reading past the list.
        QCOMPARE(MediaTools::streams(file.filePath()).value(0), QStringLiteral("h264,1280,720"));
        // Nothing was written anywhere else under the home folder.
        QStringList videos;
        // Starts at the home because "../../x" taken literally would climb from videos/rec up to
        // it, still inside the tree searched.
        QDirIterator it(m_home->path(), {"*.mp4"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            videos << it.next();
        QCOMPARE(videos, QStringList({file.absoluteFilePath()}));
    }
};

QTEST_MAIN(TestLocalRecordX11)
#include "tst_localrecord_x11.moc"
