#pragma once

#include "iwindowgrabber.h"
#include "mediafilerecorder.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>

namespace MediaFileRecorder {

// The size for a resolution setting: 1 is 1280x720, anything else 1920x1080.
QSize RecordResolutionSize(int resolution);
// "mp4" for 0, "flv" for 1, else empty.
QString RecordFormatName(int format);
// "HD" for 0, "SD" for 1, else empty.
QString RecordResolutionName(int resolution);

// Records one window with microphone and speaker sound into a file: owns the recorder object, the
// window grabber and both audio captures, routes frames and sound into the recorder while a
// recording runs, and watches for a picture that stays still and a microphone that stays silent.
class PMediaFileRecord : public QObject,
                         public IScreenAudioRecord,
                         public IScreenGrabberDataCb,
                         public IAudioCaptureDataCb
{
    Q_OBJECT
public:
    PMediaFileRecord();
    ~PMediaFileRecord() override;

    int SetRecordInfo(const RECORD_INFO &info) override;
    int SetRecordInfo(const RECORD_INFO &info, WId window);
    int StartRecord() override;
    int SuspendRecord() override;
    int ResumeRecord() override;
    int StopRecord() override;

    void SetPaused(DEV_TYPE kind, bool paused);
    int ChangeDevice(DEV_TYPE kind, const std::string &name, int index);
    bool IsRecording() const { return m_nRecordState.load() == 1; }

    // The parameters of the next or current recording, as checked.
    const RECORD_INFO &recordInfo() const { return m_stRecordInfo; }

    int CheckRecordInfo();
    void StartCapture(int &result);

    void OnVideoFrame(const uint8_t *pixels, const FRAME_INFO &info) override;
    void OnAudioData(const uint8_t *data, int length, DEV_TYPE kind, int extra) override;

signals:
    void sigImageStilled();
    void sigMicVolumeLosted();

private slots:
    void onCheckMicTimeout();

private:
    void stopSequence();
    void stopCaptures();

    WId m_window = 0;
    bool m_bMicStarted = false;
    bool m_bSpeakerStarted = false;
    bool m_bScreenStarted = false;
    std::atomic<bool> m_bStillReported{false};
    int m_nSilentChecks = 0;
    // Read on the grabber's and the captures' threads.
    std::atomic<int> m_nRecordState{0};
    RECORD_INFO m_stRecordInfo;
    IMediaFileRecorder *m_recorder = nullptr;
    std::unique_ptr<IWindowGrabber> m_grabber;
    IAudioCapture *m_micCapture = nullptr;
    IAudioCapture *m_speakerCapture = nullptr;
    QTimer m_micCheckTimer;
};

} // namespace MediaFileRecorder
