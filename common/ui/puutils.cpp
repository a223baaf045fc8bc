/*
 * Gathers static helpers for fonts, bare layouts, fixed sizes, screen and window positions, time
 * texts and fitting text into lines. They share no state apart from a list of font names built on
 * first use.
 */
#include "puutils.h"

#include "windowplacement.h"
#include "wyxlog.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QWidget>

// Returns the first name in the list that is installed, matched by exact case; the order is the
// preference. With none installed it is the application's default font.
QFont PUUtils::getTitleFont()
{
    static const QStringList baseNames = [] {
        const QStringList names{QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                                QStringLiteral("PingFang SC"),     QStringLiteral("Helvetica Neue"),
                                QStringLiteral("Helvetica"),       QStringLiteral("Hiragino Sans GB"),
                                QStringLiteral("Arial"),           QStringLiteral("sans-serif")};
        LOG_INFO(QStringLiteral("baseNames=%1").arg(WYX::debugString(names)));
        return names;
    }();
    QFontDatabase database;
    QStringList families;
    for (const QString &family : database.families()) {
        if (!database.isPrivateFamily(family))
            families << family;
    }
    for (const QString &name : baseNames) {
        if (families.contains(name, Qt::CaseSensitive)) {
            const QFont font(name);
            LOG_INFO(QStringLiteral("font=%1").arg(WYX::debugString(font)));
            return font;
        }
    }
    return QFont();
}

QFont PUUtils::makeFont(int pixelSize, bool bold)
{
    QFont font;
    // Qt rejects a pixel size of 0 or less, so such a value leaves the default size.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QHBoxLayout *PUUtils::newHBoxLayout()
{
    auto *layout = new QHBoxLayout;
    // Zero replaces the margins and spacing that the style would give.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QVBoxLayout *PUUtils::newVBoxLayout()
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The two equal stretches keep w in the middle; a null w leaves just the stretches.
QHBoxLayout *PUUtils::newCenteredHBoxLayout(QWidget *w)
{
    auto *layout = newHBoxLayout();
    layout->addStretch(1);
    if (w)
        layout->addWidget(w);
    layout->addStretch(1);
    return layout;
}

QVBoxLayout *PUUtils::newCenteredVBoxLayout(QWidget *w)
{
    auto *layout = newVBoxLayout();
    layout->addStretch(1);
    if (w)
        layout->addWidget(w);
    layout->addStretch(1);
    return layout;
}

// Setting the two bounds one after the other leaves a shrinking widget at its old size (Qt
// clamps the resize to the bound not yet lowered); QWidget's own setters set both, then resize.
void PUUtils::setFixedHeight(QWidget *w, int h)
{
    if (w)
        w->setFixedHeight(h);
}

void PUUtils::setFixedWidth(QWidget *w, int v)
{
    if (w)
        w->setFixedWidth(v);
}

void PUUtils::setFixedSize(QWidget *w, const QSize &s)
{
    if (w)
        w->setFixedSize(s);
}

void PUUtils::setFixedSquareSize(QWidget *w, int n) { setFixedSize(w, QSize(n, n)); }

QScreen *PUUtils::screenOf(QWidget *w)
{
    if (!w)
        return nullptr;
    const QRect g = w->geometry();
    // A child's geometry is relative to its parent; screens are looked up globally.
    const QPoint origin = w->isWindow() ? QPoint() : w->mapToGlobal(QPoint()) - g.topLeft();
    // The centre decides first; the corners help when it lies off every screen, as with a window
    // dragged partly out.
    const QPoint points[] = {g.center(), g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight()};
    for (const QPoint &p : points) {
        if (QScreen *screen = QGuiApplication::screenAt(p + origin))
            return screen;
    }
    return nullptr;
}

QPoint PUUtils::mapToScreen(const QWidget *w, const QPoint &pos)
{
    if (!w)
        return pos;
    const QWidget *top = w->window();
    const QRect real = windowGeometry(top);
    if (real.isNull())
        return w->mapToGlobal(pos);
    return real.topLeft() + w->mapTo(top, pos);
}

QRect PUUtils::windowGeometry(const QWidget *w)
{
    if (!w)
        return QRect();
    const QWidget *top = w->window();
    // Before the native window exists there is only Qt's own geometry to go by.
    if (QWindow *handle = top->windowHandle())
        return KX::WindowPlacement::clientGeometry(handle);
    return top->geometry();
}

QScreen *PUUtils::screenFor(const QRect &rect)
{
    QScreen *best = nullptr;
    int bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        // A rectangle with 500 of its 800 pixels on one screen and 300 on the next picks the
        // first; on a tie the earlier screen in the list stays, as the test is strict.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::screenAt(rect.center());
    return best ? best : QGuiApplication::primaryScreen();
}

void PUUtils::centerOnScreenOf(QWidget *reference, QWidget *w)
{
    if (!reference || !w)
        return;
    // geometry() is global only for a window, so reference has to be a top-level one.
    QScreen *screen = QGuiApplication::screenAt(reference->geometry().topLeft());
    if (!screen)
        return;
    const QRect s = screen->geometry();
    w->move((s.width() - w->width()) / 2 + s.x(), (s.height() - w->height()) / 2 + s.y());
}

// n has to lie in 0 to 99, as just two characters are kept: 7 gives 07, and 42 goes through 042 to
// 42.
QString PUUtils::twoDigits(int n) { return QStringLiteral("0%1").arg(n).right(2); }

// 3725 seconds give 01:02:05; the hours have to stay below 100 to fit twoDigits().
QString PUUtils::formatSeconds(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(twoDigits(seconds / 3600), twoDigits(seconds % 3600 / 60), twoDigits(seconds % 60));
}

// Maps value from a scale of base to one of target: scaled(100, 50, 30) is 15. base must not be 0.
float PUUtils::scaled(float base, float target, float value)
{
    return static_cast<float>(double(value) / double(base) * double(target));
}

// Breaks by character, not by word, and cuts the last allowed line with dots. With 10 pixels a
// character, 10 for the three dots, a width of 35 and two lines, ABCDEFGH fills up at D and again
// at G, which gives "ABC" and "DE...".
QStringList PUUtils::splitTextToLines(QPainter *painter, const QString &text, int width, int maxLines)
{
    QStringList lines;
    if (!painter || maxLines < 1)
        return lines;
    // pixelSize() is -1 for a font set in points; the font height is used then.
    const int pixelSize = painter->font().pixelSize() > 0 ? painter->font().pixelSize()
                                                          : painter->fontMetrics().height();
    const QRect box(0, 0, 3 * width, 3 * pixelSize);
    auto measure = [&](const QString &s) {
        return painter->boundingRect(box, Qt::AlignCenter, s).width();
    };

    QString current;
    int count = 0;
    bool elide = false;
    for (const QChar ch : text) {
        current.append(ch);
        if (measure(current) < width)
            continue;
        ++count;
        if (current.size() < 2) {
            // One character alone is too wide: nothing fits.
            current.clear();
            break;
        }
        if (count >= maxLines) {
            elide = true;
            break;
        }
        // The last character made the line too wide, so it opens the next one.
        lines << current.left(current.size() - 1);
        current = current.right(1);
    }
    if (!elide) {
        if (count < maxLines) {
            if (!current.isEmpty())
                lines << current;
            return lines;
        }
    }
    if (current.size() > 1) {
        // Drops one character after another but keeps at least one; if even that does not fit with
        // the dots, no last line is added.
        for (int k = 1; k < current.size(); ++k) {
            const QString candidate = current.left(current.size() - k) + QStringLiteral("...");
            if (measure(candidate) <= width) {
                lines << candidate;
                break;
            }
        }
    }
    return lines;
}
