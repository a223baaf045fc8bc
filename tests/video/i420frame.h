#pragma once

#include <QRgb>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// An I420 frame whose rows are longer than the picture: the padding holds a value that shows up
// as a wrong colour when a widget reads past a row.
struct I420Frame
{
    int width = 0;
    int height = 0;
    int strides[3] = {0, 0, 0};
    std::vector<uint8_t> planes[3];

    static constexpr uint8_t kPadding = 0xEE;

    I420Frame(int w, int h, int pad = 7) : width(w), height(h)
    {
        const int cw = chromaWidth();
        strides[0] = w + pad;
        strides[1] = cw + pad;
        strides[2] = cw + pad;
        planes[0].assign(size_t(strides[0]) * size_t(h), kPadding);
        planes[1].assign(size_t(strides[1]) * size_t(chromaHeight()), kPadding);
        planes[2].assign(size_t(strides[2]) * size_t(chromaHeight()), kPadding);
    }

    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }

    uint8_t &y(int x, int row) { return planes[0][size_t(row) * strides[0] + x]; }
    uint8_t &u(int x, int row) { return planes[1][size_t(row) * strides[1] + x]; }
    uint8_t &v(int x, int row) { return planes[2][size_t(row) * strides[2] + x]; }
    uint8_t yAt(int x, int row) const { return planes[0][size_t(row) * strides[0] + x]; }
    uint8_t uAt(int cx, int crow) const { return planes[1][size_t(crow) * strides[1] + cx]; }
    uint8_t vAt(int cx, int crow) const { return planes[2][size_t(crow) * strides[2] + cx]; }

    void fill(uint8_t yv, uint8_t uv, uint8_t vv)
    {
        for (int r = 0; r < height; ++r)
            std::fill_n(&y(0, r), width, yv);
        for (int r = 0; r < chromaHeight(); ++r) {
            std::fill_n(&u(0, r), chromaWidth(), uv);
            std::fill_n(&v(0, r), chromaWidth(), vv);
        }
    }

    // Luma that changes along both axes; chroma from the callers' functions of the chroma
    // position.
    void fillPattern(const std::function<uint8_t(int, int)> &uf,
                     const std::function<uint8_t(int, int)> &vf)
    {
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < width; ++x)
                y(x, r) = uint8_t(16 + (x * 37 + r * 11) % 220);
        for (int r = 0; r < chromaHeight(); ++r)
            for (int x = 0; x < chromaWidth(); ++x) {
                u(x, r) = uf(x, r);
                v(x, r) = vf(x, r);
            }
    }

    const uint8_t *const *planePointers()
    {
        m_pointers[0] = planes[0].data();
        m_pointers[1] = planes[1].data();
        m_pointers[2] = planes[2].data();
        return m_pointers;
    }

    // BT.601 limited range, the colour the widgets are expected to show.
    static QRgb expectedRgb(int yv, int uv, int vv)
    {
        const double c = 1.164 * (yv - 16);
        const double r = c + 1.596 * (vv - 128);
        const double g = c - 0.391 * (uv - 128) - 0.813 * (vv - 128);
        const double b = c + 2.018 * (uv - 128);
        auto clamp = [](double value) { return std::clamp(int(value + 0.5), 0, 255); };
        return qRgb(clamp(r), clamp(g), clamp(b));
    }
    QRgb expectedAt(int x, int row) const
    {
        return expectedRgb(yAt(x, row), uAt(x / 2, row / 2), vAt(x / 2, row / 2));
    }

private:
    const uint8_t *m_pointers[3] = {nullptr, nullptr, nullptr};
};

inline int colourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Runs job on a thread of its own and waits for it, as a media thread would deliver. A plain
// std::thread: its join is a point a thread checker sees.
inline void runOnWorker(const std::function<void()> &job)
{
    std::thread(job).join();
}
