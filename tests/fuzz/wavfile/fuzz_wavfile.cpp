// The test sound's reader on any bytes.
#include "wavfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zedur::WavFile wav;
    if (zedur::WavFile::parse(QByteArray(reinterpret_cast<const char *>(data), int(size)), &wav)) {
        // A frame of 0 already traps in the first test, so the modulo cannot divide by zero;
        // 16-bit stereo gives 2 * (16 / 8) = 4.
        const int frame = wav.channels * (wav.bitsPerSample / 8);
        if (frame <= 0 || wav.samples.size() % frame != 0)
            __builtin_trap();
    }
    return 0;
}
