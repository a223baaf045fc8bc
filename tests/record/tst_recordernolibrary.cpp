// The recorder's entry points when its library cannot be loaded: this program runs with the
// library's name pointing at a file that does not exist. Nothing may look as if it recorded.
#include "mediafilerecorder.h"
#include "recordermodule.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <mutex>

using namespace MediaFileRecorder;

namespace {

// Held for each append and for the final reading, so g_lines stays whole even when a line comes in
// from another thread.
std::mutex g_mutex;
QStringList g_lines;

void collect(int level, const wchar_t *text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The number goes in first because it cannot contain a placeholder; the text goes in last and
    // is kept as it is, percent signs included.
    g_lines << QStringLiteral("%1 %2").arg(level).arg(QString::fromWCharArray(text));
}

} // namespace

class TestRecorderNoLibrary : public QObject
{
    Q_OBJECT
private slots:
    void everythingFails()
    {
        // A run without this variable set stops here, before a real library could be loaded and
        // the failures below lose their meaning.
        const QByteArray missing = qgetenv(kRecorderModuleVariable);
        QVERIFY2(missing.endsWith("/missing/libScreenAudioRecorder.so"), missing.constData());
        MR_SetLogCallBack(&collect);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lesson.mp4"));

        // The second round repeats the calls on new objects: they must fail in the same way, and
        // the line count at the end shows that a repeated try logs nothing more.
        for (int round = 0; round < 2; ++round) {
            IMediaFileRecorder *recorder = CreateMediaFileRecorder();
            QVERIFY(recorder);
            RECORD_INFO info;
            std::memset(&info, 0, sizeof info);
            std::strcpy(info.file_name, QFile::encodeName(path).constData());
            info.enable_video = info.enable_mic = true;
            info.video_dst_width = 320;
            info.video_dst_height = 180;
            info.video_frame_rate = 25;
            QCOMPARE(recorder->Init(&info), -1);
            QCOMPARE(recorder->Start(), -1);
            // 320 * 180 * 4 = 230400 bytes, just what the frame describes, so the buffer is big
            // enough should anything read it.
            std::vector<uint8_t> pixels(320 * 180 * 4);
            const FRAME_INFO frame{320, 180, 4, false};
            QCOMPARE(recorder->InputVideoFrame(pixels.data(), &frame), -1);
            std::vector<uint8_t> sound(1920 * 2);
            QCOMPARE(recorder->InputMicAudio(sound.data(), int(sound.size()), 48000), -1);
            QVERIFY(!recorder->HasMicVolume());
            QCOMPARE(recorder->Stop(), -1);
            QCOMPARE(recorder->Uninit(), -1);
            DestroyMediaFileRecorder(recorder);

            for (DEV_TYPE kind : {DEV_TYPE_MIC, DEV_TYPE_SPEAKER}) {
                IAudioCapture *capture = CreateAudioCapture(kind);
                QVERIFY(capture);
                QCOMPARE(capture->GetDevType(), kind);
                QCOMPARE(capture->Start(), -1);
                capture->Stop();
                DestroyAudioCatpure(capture);
            }
        }
        QVERIFY(!QFile::exists(path));

        // One error line with the reason, at the first try.
        std::lock_guard<std::mutex> lock(g_mutex);
        // Two recorders and four captures were made in the two rounds, yet together they may log
        // only one line.
        QCOMPARE(g_lines.size(), 1);
        QVERIFY2(g_lines.at(0).startsWith(QStringLiteral("3 recorder library ")), qPrintable(g_lines.at(0)));
        QVERIFY2(g_lines.at(0).contains(QString::fromLocal8Bit(missing) + QStringLiteral(" could not be loaded")),
                 qPrintable(g_lines.at(0)));
    }
};

QTEST_GUILESS_MAIN(TestRecorderNoLibrary)
#include "tst_recordernolibrary.moc"
