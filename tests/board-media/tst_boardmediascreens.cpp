// Pictures of board media on the shared X display, saved in the folder named by
// TAVRIN_SCREENSHOT_DIR: a playing audio card, a video thumbnail taken from the video itself,
// and the player window with its controls, normal and maximised. Media play for real.
#include "../board/boardtestsupport.h"
#include "appinit.h"
#include "boardaudiomediawidget.h"
#include "boardglobaldata.h"
#include "boardmediasamples.h"
#include "boardmultimedialayer.h"
#include "boardplayerengine.h"
#include "boardplayermediaobject.h"
#include "boardplayermediawidget.h"
#include "boardplayerrenderer.h"
#include "boardscene.h"
#include "boardvideomediawidget.h"
#include "graphicsitemrenderer.h"
#include "klocale.h"
#include "pdownloadmanager.h"
#include "plainboardview.h"
#include "puengine.h"
#include "temphome.h"
#include "viewsize.h"

#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
constexpr quint32 kRoom = 93600;
constexpr quint32 kLocal = 93601;
} // namespace

class TestBoardMediaScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playingAudioCard();
    void videoThumbnailAndPlayer();

private:
    void save(const QString &name);
    BoardScene *scene() const { return m_view->boardScene(); }

    QString m_dir;
    QTemporaryDir m_files;
    QString m_tone;
    QString m_video;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<PlainBoardView> m_view;
};

void TestBoardMediaScreens::initTestCase()
{
    m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/board-media"));
    QVERIFY(QDir().mkpath(m_dir));
    QString error;
    m_tone = BoardMediaSamples::makeTone(QDir(m_files.path()), 6, &error);
    QVERIFY2(!m_tone.isEmpty(), qPrintable(error));
    m_video = MediaSamples::makeVideo(QDir(m_files.path()), &error);
    QVERIFY2(!m_video.isEmpty(), qPrintable(error));
    m_home = std::make_unique<TempHome>();
    PDownloadManager::install();
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    PUEngine::initThemeColors();
    qApp->setStyleSheet(ApplicationStyleSheet());
    QVERIFY(BoardTest::joinLocal(kRoom, kLocal, 9));
    SetLocalViewSize(1280, 720);
}

void TestBoardMediaScreens::init()
{
    BoardGlobalData::getInstance()->reset();
    BoardGlobalData::getInstance()->setIdRange(100, 1000);
    m_view = std::make_unique<PlainBoardView>();
    m_view->resize(1280, 720);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestBoardMediaScreens::cleanup() { m_view.reset(); }

void TestBoardMediaScreens::save(const QString &name)
{
    QApplication::processEvents();
    const QPixmap picture = m_view->grab();
    QVERIFY(!picture.isNull());
    const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY2(picture.save(path), qPrintable(path));
}

void TestBoardMediaScreens::playingAudioCard()
{
    auto *audio = new BoardAudioMediaObject(scene()->multimediaLayer());
    audio->setObjectId(101);
    audio->setCreator(int(kLocal));
    audio->setUrl(m_tone);
    audio->setName(QStringLiteral("Morning listening, unit 3.mp3"));
    audio->show();
    audio->moveToViewCentre();
    QCoreApplication::processEvents();
    qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget())->playButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(audio->playPosition() >= 1, 10000);
    QCOMPARE(audio->duration(), 6);
    save(QStringLiteral("audio_playing"));
}

void TestBoardMediaScreens::videoThumbnailAndPlayer()
{
    auto *video = new BoardVideoMediaObject(scene()->multimediaLayer());
    video->setObjectId(102);
    video->setCreator(int(kLocal));
    video->setUrl(m_video);
    video->setName(QStringLiteral("clip.mp4"));
    video->show();
    video->moveToViewCentre();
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
