/*
 * Runs the microphone test and the speaker test on Qt Multimedia devices. MicLoop takes 16 kHz
 * mono blocks from a microphone, keeps the peak of the latest one and writes the block to a
 * speaker when one could be opened; SoundPlayer lets the output pull a parsed WAV from a buffer.
 * Both remember a volume set before start and apply it once the output exists. Destroying either
 * object stops its sound.
 */
#include "audiotests.h"

#include <QAudioInput>
#include <QAudioOutput>
#include <QtEndian>

#include <cstdlib>

namespace zedur {

namespace {

QAudioFormat voiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

} // namespace

std::unique_ptr<QAudioDeviceInfo> findAudioDevice(QAudio::Mode mode, const QString &systemName)
{
    if (systemName.isEmpty())
        return nullptr;
    for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(mode)) {
        if (info.deviceName() == systemName)
            return std::make_unique<QAudioDeviceInfo>(info);
    }
    return nullptr;
}

MicLoop::MicLoop(const QAudioDeviceInfo &input, const QAudioDeviceInfo *output, qreal volume)
    : m_inputInfo(input), m_outputInfo(output ? std::make_unique<QAudioDeviceInfo>(*output) : nullptr), m_volume(volume)
{
}

MicLoop::~MicLoop()
{
    if (m_input)
        m_input->stop();
    if (m_output)
        m_output->stop();
}

bool MicLoop::start()
{
    const QAudioFormat format = voiceFormat();
    if (!m_inputInfo.isFormatSupported(format))
        return false;
    m_input = std::make_unique<QAudioInput>(m_inputInfo, format);
    // The returned device belongs to m_input: it must not be deleted here and is valid only while
    // m_input lives.
    m_heard = m_input->start();
    if (!m_heard || m_input->error() != QAudio::NoError)
        return false;
    connect(m_heard, &QIODevice::readyRead, this, &MicLoop::onInput);
    // Without a speaker that takes the format the level still shows; only the playback is missing.
    if (m_outputInfo && m_outputInfo->isFormatSupported(format)) {
        m_output = std::make_unique<QAudioOutput>(*m_outputInfo, format);
        m_output->setVolume(m_volume);
        // A speaker that fails to open leaves m_played null, which onInput takes as no playback;
        // the test itself still succeeds.
        m_played = m_output->start();
        if (m_output->error() != QAudio::NoError)
            m_played = nullptr;
    }
    return true;
}

void MicLoop::setVolume(qreal volume)
{
    m_volume = volume;
    if (m_output)
        m_output->setVolume(volume);
}

void MicLoop::onInput()
{
    const QByteArray block = m_heard->readAll();
    m_level = peakLevel(block);
    if (m_played)
        m_played->write(block);
}

quint16 MicLoop::peakLevel(const QByteArray &samples)
{
    // Widening to int before abs lets -32768 become 32768, so the result tops out at 100; a peak
    // of -16384 gives 16384 * 100 / 32768 = 50. A lone last byte is skipped and an empty block
    // gives 0.
    int peak = 0;
    for (int i = 0; i + 1 < samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(samples.constData() + i))));
    return quint16(peak * 100 / 32768);
}

SoundPlayer::SoundPlayer(const QAudioDeviceInfo &output, WavFile sound, qreal volume)
    : m_info(output), m_sound(std::move(sound)), m_volume(volume)
{
}

SoundPlayer::~SoundPlayer()
{
    if (m_output)
        m_output->stop();
}

void SoundPlayer::setVolume(qreal volume)
{
    m_volume = volume;
    if (m_output)
        m_output->setVolume(volume);
}

bool SoundPlayer::start()
{
    QAudioFormat format;
    format.setSampleRate(m_sound.sampleRate);
    format.setChannelCount(m_sound.channels);
    format.setSampleSize(m_sound.bitsPerSample);
    // WAV stores 8-bit samples unsigned and the wider ones signed.
    format.setSampleType(m_sound.bitsPerSample == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    if (!m_info.isFormatSupported(format))
        return false;
    // The output reads from m_buffer while it plays, so the buffer is a member that outlives this
    // call. setData has an effect only while the buffer is closed, hence before open.
    m_buffer.setData(m_sound.samples);
    if (!m_buffer.open(QIODevice::ReadOnly))
        return false;
    m_output = std::make_unique<QAudioOutput>(m_info, format);
    m_output->setVolume(m_volume);
    m_output->start(&m_buffer);
    return m_output->error() == QAudio::NoError;
}

} // namespace zedur
