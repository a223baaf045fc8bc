#pragma once

#include "izoneframe.h"

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

// A 640 x 480 I420 picture of horizontal bands. Scaled to 320 x 240 for a 320 x 180 tile, picture
// rows 30-209 are shown: its rows 60-79 (red) must reach the tile's top, rows 400-419 (blue) its
// bottom, and the green outside them must not show at all.
struct BandFrame
{
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    std::vector<uint8_t> y, u, v;
    MultiSdk::VideoFrame frame;

    BandFrame() : y(size_t(kWidth * kHeight)), u(size_t(kWidth * kHeight / 4)), v(size_t(kWidth * kHeight / 4))
    {
        for (int row = 0; row < kHeight; ++row) {
            uint8_t Y = 110, U = 128, V = 128; // grey
            if (row < 60 || row >= 420) {
                Y = 145, U = 54, V = 34; // green
            } else if (row < 80) {
                Y = 81, U = 90, V = 240; // red
            } else if (row >= 400) {
                Y = 41, U = 240, V = 110; // blue
            }
            for (int x = 0; x < kWidth; ++x)
                y[size_t(row * kWidth + x)] = Y;
            if (row % 2 == 0) {
                for (int x = 0; x < kWidth / 2; ++x) {
                    u[size_t(row / 2 * kWidth / 2 + x)] = U;
                    v[size_t(row / 2 * kWidth / 2 + x)] = V;
                }
            }
        }
        frame.y = y.data();
        frame.u = u.data();
        frame.v = v.data();
        frame.width = kWidth;
        frame.height = kHeight;
        frame.stride_y = kWidth;
        frame.stride_u = kWidth / 2;
        frame.stride_v = kWidth / 2;
    }

    static bool reddish(QRgb c) { return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40; }
    static bool bluish(QRgb c) { return qBlue(c) > qRed(c) + 30 && qBlue(c) > qGreen(c) + 30; }
    static bool greenish(QRgb c) { return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40; }

    // The top rows of a 320 x 180 grab are red, the bottom rows blue (under the shade), none green.
    static bool croppedRight(const QImage &grab)
    {
        const QImage img = grab.convertToFormat(QImage::Format_RGB32);
        if (img.width() < 320 || img.height() < 180)
            return false;
        for (int x : {40, 160, 250}) {
            if (!reddish(img.pixel(x, 1)) || !reddish(img.pixel(x, 8)) || greenish(img.pixel(x, 0)))
                return false;
            if (!bluish(img.pixel(x, 171)) || greenish(img.pixel(x, 179)) || !bluish(img.pixel(x, 179)))
                return false;
        }
        return true;
    }
};
