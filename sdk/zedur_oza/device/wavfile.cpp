/*
 * Checks a WAV file held in memory and extracts its format and samples. parse walks the chunks in
 * file order, takes the format from "fmt " and ends at the first "data" chunk, which must come
 * after it; other chunks are skipped.
 */
#include "wavfile.h"

#include <QtEndian>

namespace zedur {

namespace {
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
} // namespace

bool WavFile::parse(const QByteArray &bytes, WavFile *out)
{
    if (!out || bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    const char *data = bytes.constData();
    const qint64 size = bytes.size();
    qint64 at = 12;
    bool haveFormat = false;
    WavFile wav;
    while (at + 8 <= size) {
        const QByteArray id(data + at, 4);
        // Held in 64 bits, a length of up to 4294967295 cannot wrap; comparing it with the bytes
        // left refuses a chunk that is cut off.
        const qint64 length = u32(data + at + 4);
        const qint64 body = at + 8;
        if (length > size - body)
            return false;
        if (id == "fmt ") {
            if (length < 16)
                return false;
            const quint16 tag = u16(data + body);
            wav.channels = u16(data + body + 2);
            const quint32 rate = u32(data + body + 4);
            wav.bitsPerSample = u16(data + body + 14);
            // 0xFFFE is the extensible form; its sub-format must still be integer PCM.
            if (tag == 0xFFFE) {
                // The sub-format identifier starts at byte 24, and its first two bytes hold the
                // plain format tag.
                if (length < 40 || u16(data + body + 24) != 1)
                    return false;
            } else if (tag != 1) {
                return false;
            }
            if (wav.channels < 1 || wav.channels > 8 || rate < 1 || rate > 384000
                || (wav.bitsPerSample != 8 && wav.bitsPerSample != 16 && wav.bitsPerSample != 24
                    && wav.bitsPerSample != 32))
                return false;
            wav.sampleRate = int(rate);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return false;
            // Channels and bits were checked with the format, so frame is at least 1. An
            // incomplete last frame is dropped: 16-bit stereo has 4-byte frames, so 1003 bytes
            // become 1000.
            const qint64 frame = qint64(wav.channels) * (wav.bitsPerSample / 8);
            wav.samples = bytes.mid(int(body), int(length - length % frame));
            *out = wav;
            return !wav.samples.isEmpty();
        }
        // Chunks are padded to even lengths.
        at = body + length + (length & 1);
    }
    return false;
}

} // namespace zedur
