// Pictures of board media on the shared X display, saved in the folder named by
// TAVRIN_SCREENSHOT_DIR: a playing audio card, a video thumbnail taken from the video itself,
// and the player window with its controls, normal and maximised. Media play for real. The
// teacher of a class the launcher opens picks them from the cloud disk onto the class's board.
#include "appinit.h"
#include "boardaudiomediawidget.h"
#include "boardglobaldata.h"
#include "boardmediaclass.h"
#include "boardmediasamples.h"
#include "boardmultimedialayer.h"
#include "boardplayerengine.h"
#include "boardplayermediaobject.h"
#include "boardplayermediawidget.h"
#include "boardplayerrenderer.h"
#include "boardscene.h"
#include "boardvideomediawidget.h"
#include "canvasbgview.h"
#include "graphicsitemrenderer.h"
#include "plainboardview.h"
#include "puengine.h"
#include "viewsize.h"

#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
constexpr quint32 kRoom = 93600;
constexpr quint32 kLocal = 93601; // the teacher
} // namespace

class TestBoardMediaScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void playingAudioCard();
    void videoThumbnailAndPlayer();

private:
    void save(const QString &name);
    BoardScene *scene() const { return m_view->boardScene(); }
    // The medium of that kind the teacher's pick put on the class's board.
    template <typename T>
    T *picked(const QString &name)
    {
        if (!BoardMediaClass::pickFromCloud(m_canvas, m_room.service(), m_cloud.value(name)))
            return nullptr;
        T *found = nullptr;
        QTest::qWaitFor(
            [&] {
                for (QGraphicsItem *item : scene()->multimediaLayer()->childItems()) {
                    if (auto *media = dynamic_cast<T *>(item))
                        found = media->name() == name ? media : found;
                }
                return found != nullptr;
            },
            10000);
        QCoreApplication::processEvents(); // the layer takes new children from the event loop
        return found;
    }

    classroomfixture::Classroom m_room;
    QMap<QString, QJsonObject> m_cloud; // the cloud disk's files by name
    QString m_dir;
    QTemporaryDir m_files;
    CanvasView *m_canvas = nullptr;
    PlainBoardView *m_view = nullptr; // the class's board
};

void TestBoardMediaScreens::initTestCase()
{
    m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/board-media"));
    QVERIFY(QDir().mkpath(m_dir));
    QString error;
    const QString tone = BoardMediaSamples::makeTone(QDir(m_files.path()), 6, &error);
    QVERIFY2(!tone.isEmpty(), qPrintable(error));
    const QString video = MediaSamples::makeVideo(QDir(m_files.path()), &error);
    QVERIFY2(!video.isEmpty(), qPrintable(error));
    SetLocalViewSize(1280, 720);
    QVERIFY(m_room.start());
    PUEngine::initThemeColors();
    qApp->setStyleSheet(ApplicationStyleSheet());
    m_room.serveFile(QStringLiteral("tone.mp3"), BoardMediaSamples::readAll(tone));
    m_room.serveFile(QStringLiteral("clip.mp4"), BoardMediaSamples::readAll(video));
    m_room.begin(kLocal);
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kLocal);
    for (const auto &file : {qMakePair(QStringLiteral("Morning listening, unit 3.mp3"), QStringLiteral("tone.mp3")),
                             qMakePair(QStringLiteral("clip.mp4"), QStringLiteral("clip.mp4"))})
        m_cloud.insert(file.first, BoardMediaClass::cloudFile(file.first, m_room.fileUrl(file.second)));
    m_room.service().setReply("/netdisk/dir/cd", BoardMediaClass::cloudRoot({m_cloud.first(), m_cloud.last()}));
    ClassroomWindow *window = m_room.openLive(9);
    QVERIFY(window);
    window->show();
    window->resize(QSize(1280, 720) + window->size() - window->canvasBGView()->size());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_canvas = window->GetCanvasView();
    QTRY_COMPARE(m_canvas->size(), QSize(1280, 720));
    QTRY_VERIFY(m_view = qobject_cast<PlainBoardView *>(m_canvas->GetMainBoardView()));
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
}

void TestBoardMediaScreens::cleanupTestCase()
{
    m_view = nullptr;
    m_canvas = nullptr;
    m_room.end();
}

void TestBoardMediaScreens::save(const QString &name)
{
    QApplication::processEvents();
    const QPixmap picture = m_canvas->grab();
    QVERIFY(!picture.isNull());
    const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY2(picture.save(path), qPrintable(path));
}

void TestBoardMediaScreens::playingAudioCard()
{
    auto *audio = picked<BoardAudioMediaObject>(QStringLiteral("Morning listening, unit 3.mp3"));
    QVERIFY(audio);
    QCOMPARE(audio->creatorId(), int(kLocal));
    qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget())->playButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(audio->playPosition() >= 1, 10000);
    QCOMPARE(audio->duration(), 6);
    save(QStringLiteral("audio_playing"));
}

void TestBoardMediaScreens::videoThumbnailAndPlayer()
{
    auto *video = picked<BoardVideoMediaObject>(QStringLiteral("clip.mp4"));
    QVERIFY(video);
    // Without a thumbnail address the layer takes one from the video.
    QTRY_VERIFY_WITH_TIMEOUT(!video->localIconPath().isEmpty(), 15000);
    QCOMPARE(QImage(video->localIconPath()).size(), QSize(512, 288));
    save(QStringLiteral("video_thumbnail"));

    qobject_cast<BoardVideoMediaWidget *>(video->mediaWidget())->playButton()->click();
    QCoreApplication::processEvents();
    BoardPlayerMediaObject *player = scene()->multimediaLayer()->playerObject();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(!player->renderer()->graphicsRenderer()->currentImage().isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->playPosition() >= 1, 10000);
    player->playerWidget()->show(); // as when the pointer is over it
    save(QStringLiteral("player_controls"));

    player->playerWidget()->enterMaxButton()->click();
    QVERIFY(player->isMaximized());
    save(QStringLiteral("player_maximized"));
}

QTEST_MAIN(TestBoardMediaScreens)
#include "tst_boardmediascreens.moc"
