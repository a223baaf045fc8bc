#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QPainter;
class QScreen;
class QVBoxLayout;
class QWidget;

// Static helpers of the widget kit and the windows.
class PUUtils
{
public:
    // The first of the preferred title families that is installed, else a default font.
    static QFont getTitleFont();
    static QFont makeFont(int pixelSize, bool bold);

    // New layouts without parent, margins 0 and spacing 0.
    static QHBoxLayout *newHBoxLayout();
    static QVBoxLayout *newVBoxLayout();
    // The same, holding w between two stretches of factor 1.
    static QHBoxLayout *newCenteredHBoxLayout(QWidget *w);
    static QVBoxLayout *newCenteredVBoxLayout(QWidget *w);

    // Null widgets are ignored.
    static void setFixedHeight(QWidget *w, int h);
    static void setFixedWidth(QWidget *w, int v);
    static void setFixedSize(QWidget *w, const QSize &s);
    static void setFixedSquareSize(QWidget *w, int n);

    // The screen under the widget's centre, else under one of its corners; null when none.
    static QScreen *screenOf(QWidget *w);
    // A point of a widget in screen coordinates, from where its window really stands (under a
    // reparenting window manager the window's own position can be stale until it is moved).
    // Pop-ups are placed from this.
    static QPoint mapToScreen(const QWidget *w, const QPoint &pos);
    // The area of the widget's window on the screen, as the display server shows it.
    static QRect windowGeometry(const QWidget *w);
    // The screen that holds most of the rectangle (the primary screen when none does).
    static QScreen *screenFor(const QRect &rect);
    static void centerOnScreenOf(QWidget *reference, QWidget *w);

    static QString twoDigits(int n);
    // "hh:mm:ss", each field its last two digits.
    static QString formatSeconds(int seconds);
    static float scaled(float base, float target, float value);

    // Breaks text into at most maxLines lines no wider than width in the painter's font; the
    // last line that had to be cut ends with "...".
    static QStringList splitTextToLines(QPainter *painter, const QString &text, int width,
                                        int maxLines);
};
