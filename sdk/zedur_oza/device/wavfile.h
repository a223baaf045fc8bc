#pragma once

#include <QByteArray>

namespace zedur {

// A RIFF WAVE file of integer PCM: its format and its sample bytes.
struct WavFile
{
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    QByteArray samples; // whole frames only

    // False for anything else than 8, 16, 24 or 32-bit integer PCM with 1 to 8 channels at
    // 1 Hz to 384 kHz, and for files whose chunks do not add up.
    static bool parse(const QByteArray &bytes, WavFile *out);
};

} // namespace zedur
