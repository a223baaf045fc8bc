#pragma once

#include "wavfile.h"

#include <QAudioDeviceInfo>
#include <QBuffer>
#include <QObject>

#include <atomic>
#include <memory>

class QAudioInput;
class QAudioOutput;
class QIODevice;

namespace zedur {

// The system's device of that mode whose sound-server name is given; null when it is not there.
std::unique_ptr<QAudioDeviceInfo> findAudioDevice(QAudio::Mode mode, const QString &systemName);

// The microphone test: hears the microphone, keeps its level and plays it back on the speaker.
class MicLoop : public QObject
{
    Q_OBJECT
public:
    MicLoop(const QAudioDeviceInfo &input, const QAudioDeviceInfo *output, qreal volume);
    ~MicLoop() override;

    bool start();
    // The playback's volume, 0..1.
    void setVolume(qreal volume);
    // 0..100, the peak of the last block heard.
    quint16 level() const { return m_level; }
    // The peak of 16-bit samples on 0..100.
    static quint16 peakLevel(const QByteArray &samples);

private:
    void onInput();

    QAudioDeviceInfo m_inputInfo;
    std::unique_ptr<QAudioDeviceInfo> m_outputInfo;
    qreal m_volume;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QAudioOutput> m_output;
    QIODevice *m_heard = nullptr;
    QIODevice *m_played = nullptr;
    std::atomic<quint16> m_level{0};
};

// The speaker test: plays one WAV file on the speaker.
class SoundPlayer
{
public:
    SoundPlayer(const QAudioDeviceInfo &output, WavFile sound, qreal volume);
    ~SoundPlayer();

    bool start();
    void setVolume(qreal volume);

private:
    QAudioDeviceInfo m_info;
    WavFile m_sound;
    qreal m_volume;
    QBuffer m_buffer;
    std::unique_ptr<QAudioOutput> m_output;
};

} // namespace zedur
