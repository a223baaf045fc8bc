#pragma once

#include "mediafilerecorder.h"

#include <QImage>
#include <QVector>

#include <cstring>
#include <functional>
#include <mutex>

// Keeps a copy of every frame a grabber hands it, with whatever the test asks to note beside.
class GrabberTestSink : public MediaFileRecorder::IScreenGrabberDataCb
{
public:
    struct Frame
    {
        int width = 0;
        int height = 0;
        int bytesPerPixel = 0;
        bool still = false;
        qint64 note = 0;
        QImage image; // RGB32, the frame's bytes as they came
    };

    // Runs on the grab thread for every frame, before it is kept; its result is the note.
    std::function<qint64()> noter;
    // Runs on the grab thread inside the delivery, after the frame is kept.
    std::function<void()> during;
    // When above 0, only that many of the first, or of the latest, frames are kept.
    int keepFirst = 0;
    int keepLast = 0;

    void OnVideoFrame(const uint8_t *pixels, const MediaFileRecorder::FRAME_INFO &info) override
    {
        Frame frame;
        frame.width = info.width;
        frame.height = info.height;
        frame.bytesPerPixel = info.bytes_per_pixel;
        frame.still = info.still;
        frame.note = noter ? noter() : 0;
        frame.image = QImage(info.width, info.height, QImage::Format_RGB32);
        for (int row = 0; row < info.height; ++row)
            std::memcpy(frame.image.scanLine(row), pixels + size_t(row) * size_t(info.width) * 4,
                        size_t(info.width) * 4);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (keepFirst <= 0 || m_frames.size() < keepFirst)
                m_frames.append(frame);
            ++m_count;
            if (keepLast > 0 && m_frames.size() > keepLast)
                m_frames.remove(0, m_frames.size() - keepLast);
        }
        if (during)
            during();
    }

    // Frames received since the last clear(), kept or not.
    int count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

    QVector<Frame> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

    Frame last() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.isEmpty() ? Frame() : m_frames.last();
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
        m_count = 0;
    }

private:
    mutable std::mutex m_mutex;
    QVector<Frame> m_frames;
    int m_count = 0;
};
