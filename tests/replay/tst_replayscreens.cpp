// Pictures on the shared X display, with the application style sheet: the recording bar the
// classroom window places under its record button, the download panel at 37 %, the failure
// panel, and the watermark over a replay the launcher opened. Saved in the folder named by
// TAVRIN_SCREENSHOT_DIR.
#include "appinit.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwndtitlebar.h"
#include "globalconfig.h"
#include "localrecordcontrol.h"
#include "puclickewidget.h"
#include "replayfile.h"
#include "klocale.h"
#include "plocalrecordwidget.h"
#include "ploginmanager.h"
#include "puengine.h"
#include "pwatermark.h"
#include "replaydownloadfailpanel.h"
#include "replaydownloadpanel.h"
#include "temphome.h"
#include "usetestrecorder.h"

#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QtTest>

namespace {
QColor colourAt(const QImage &image, const QPoint &p) { return QColor(image.pixel(p)); }
} // namespace

class TestReplayScreens : public QObject
{
    Q_OBJECT
    QString m_dir;
    TestRecorderControl *m_recorder = nullptr;

    void save(const QImage &image, const QString &name)
    {
        QVERIFY(!image.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(image.save(path), qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/replay"));
        QVERIFY(QDir().mkpath(m_dir));
        // A recorder that writes no file: the picture is about the bar, not the encoders.
        m_recorder = useTestRecorder();
        QVERIFY(m_recorder);
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
    }

    void recordingBarUnderItsButton()
    {
        // A teacher's live class: its title bar carries the record button.
        classroomfixture::Classroom room;
        QVERIFY(room.start());
        room.begin(100, QStringLiteral("teacher"));
        room.course.id = QStringLiteral("c-record-shot");
        room.course.room = 7700;
        KX::GlobalConfig::GetInstance().SetLocalRecordDir(room.home()->path() + QStringLiteral("/rec"));
        KX::ClassroomWindow *open = room.openLive(9);
        QVERIFY(open);
        KX::ClassroomWindow &classroom = *open;
        classroom.resize(960, 540);
        classroom.show();
        QVERIFY(QTest::qWaitForWindowExposed(&classroom));
        QWidget *button = classroom.titleBar()->recordButton();
        QTRY_VERIFY(button->isVisible());
        // The record button's click: the window starts recording and puts the bar under it.
        QVERIFY(classroomfixture::click(button));
        QCOMPARE(m_recorder->calls().count(QStringLiteral("Init")), 1);
        PLocalRecordWidget *shown = classroom.localRecordControl()->timeBar();
        QVERIFY(shown && shown->isVisible());
        // The window's own picture reaches the recorder.
        QTRY_VERIFY(m_recorder->videoFrames > 0);
        PLocalRecordWidget &bar = *shown;
        const QPoint buttonPos = button->mapToGlobal(QPoint(0, 0));
        const QPoint expected(buttonPos.x() + button->width() / 2 - bar.width() / 2, buttonPos.y() + button->height() + 9);
        QCOMPARE(bar.isWindow() ? bar.pos() : bar.mapToGlobal(QPoint()), expected);
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::qWait(100);
        QWidget &window = classroom;

        // The two windows composed by hand: other tests' windows may cover the screen meanwhile.
        const QPoint barInShot = bar.mapToGlobal(QPoint()) - window.mapToGlobal(QPoint(0, 0));
        QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        {
            QPainter painter(&shot);
            painter.drawPixmap(barInShot, bar.grab());
        }
        save(shot, QStringLiteral("recording_bar"));
        // The pill is dark, its dot red, both where the bar was put.
        const QLabel *dot = bar.findChild<QLabel *>(QStringLiteral("labelRecordIcon"));
        const QPoint dotCentre = barInShot + dot->mapTo(&bar, dot->rect().center());
        const QColor red = colourAt(shot, dotCentre);
        QVERIFY2(red.red() > 200 && red.green() < 120, qPrintable(red.name()));
        // Between the time and the stop area, above the text line.
        const QColor pill = colourAt(shot, barInShot + QPoint(127, 6));
        QVERIFY2(pill.lightness() < 40, qPrintable(pill.name()));
        room.end();
    }

    void downloadPanelAt37()
    {
        KX::ReplayDownloadPanel panel;
        panel.setTipText(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_REPLAY_DOWNLOADING")));
        panel.setProgress(37);
        panel.resize(1000, 640);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QImage shot = panel.grab().toImage();
        save(shot, QStringLiteral("download_panel_37"));
        QCOMPARE(colourAt(shot, QPoint(5, 5)), QColor(QStringLiteral("#F6F6F6")));
        // The bar's orange chunk ends near 37 % of its width; the rest is grey.
        auto *bar = panel.findChild<QWidget *>(QStringLiteral("ReplayDwonloadPanelProgressBar"));
        const QPoint barLeft = bar->mapTo(&panel, QPoint(0, bar->height() / 2));
        const QColor done = colourAt(shot, barLeft + QPoint(bar->width() * 30 / 100, 0));
        const QColor todo = colourAt(shot, barLeft + QPoint(bar->width() * 45 / 100, 0));
        QVERIFY2(done.red() > 230 && done.blue() < 60, qPrintable(done.name()));
        QCOMPARE(todo, QColor(QStringLiteral("#CCCCCC")));
    }

    void failPanel()
    {
        KX::ReplayDownloadFailPanel panel;
        panel.resize(1000, 640);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QImage shot = panel.grab().toImage();
        save(shot, QStringLiteral("download_fail_panel"));
        QCOMPARE(colourAt(shot, QPoint(5, 5)), QColor(QStringLiteral("#F6F7F8")));
        // The picture is drawn: its label is not just background.
        auto *icon = panel.findChild<QWidget *>(QStringLiteral("ReplayDownloadFailPanelIcon"));
        const QRect iconRect(icon->mapTo(&panel, QPoint(0, 0)), icon->size());
        bool drawn = false;
        for (int y = iconRect.top(); y <= iconRect.bottom() && !drawn; y += 4)
            for (int x = iconRect.left(); x <= iconRect.right() && !drawn; x += 4)
                drawn = colourAt(shot, QPoint(x, y)) != QColor(QStringLiteral("#F6F7F8"));
        QVERIFY(drawn);
    }

    void watermarkOverReplay()
    {
        // A short recording the service serves; the launcher opens it as the user's replay.
        classroomfixture::Classroom room;
        QVERIFY(room.start());
        room.begin(100, QStringLiteral("王同学"), QStringLiteral("13900005678"));
        room.course.id = QStringLiteral("c-shot");
        room.course.name = QStringLiteral("回放");
        zedur::ReplayTimeline timeline;
        timeline.startTs = 1700000000;
        timeline.durationMs = 60000;
        room.service().setFile("/files/c-shot.rec", zedur::encodeReplay(timeline));
        KX::ClassroomWindow *replay = room.openReplay("/files/c-shot.rec");
        QVERIFY(replay);
        replay->resize(960, 600);
        QVERIFY(QTest::qWaitForWindowExposed(replay));
        QTRY_VERIFY_WITH_TIMEOUT(replay->waterMark() && replay->waterMark()->isVisible(), 10000);
        PWaterMark *mark = replay->waterMark();
        QTRY_VERIFY(replay->rect().contains(mark->geometry()));
        QTest::qWait(50);
        const QImage shot = replay->grab().toImage();
        save(shot, QStringLiteral("watermark_over_replay"));
        // Some text pixels are lighter than what lies under them.
        bool text = false;
        const QRect box = mark->geometry();
        for (int y = box.top(); y <= box.bottom() && !text; ++y)
            for (int x = box.left(); x <= box.right() && !text; ++x)
                text = colourAt(shot, QPoint(x, y)).lightness() > 90;
        QVERIFY(text);
        room.end();
    }
};

QTEST_MAIN(TestReplayScreens)
#include "tst_replayscreens.moc"
