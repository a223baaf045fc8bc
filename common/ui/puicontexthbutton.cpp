/*
 * Lays out and paints a button with an icon, a line of text and a marker at the right. A preset
 * number is turned into colours, font size and shape, which the constructor hands partly to the
 * base class as a style and partly keeps for the text. When painting, the base class goes first,
 * then placement() works out the icon and text positions from the current size, and the marker
 * comes last, on top. Setters change a value and ask for a repaint; no layout is stored.
 */
#include "puicontexthbutton.h"

#include "pustatusbrush.h"
#include "pustatusstyle.h"

#include <QPainter>

namespace {
const QString T = QStringLiteral("transparent");

// Equal start and end colours make a flat fill out of a gradient brush.
PUStatusBrush both(const PUStatusColor &c) { return PUStatusBrush(c, c); }

// The accent gradient with its disabled entries replaced as they stand, without the theme.
PUStatusBrush gradientWithDisabled(const QString &disabled)
{
    PUStatusBrush brush = PUStatusBrush::primaryGradient(true);
    // Index 3 is the disabled state, as in state(); the other three states keep the accent
    // colours.
    brush.start().setText(3, disabled);
    brush.end().setText(3, disabled);
    return brush;
}

// What a preset does not set keeps these defaults; type 12, for example, has no border or
// background colours of its own.
struct Preset
{
    PUStatusColor text;
    int pixelSize = 13;
    PUStatusBrush border;
    PUStatusBrush background;
    bool fullyRounded = false;
};

Preset presetFor(int type)
{
    Preset p;
    switch (type) {
    case 1:
        p.text = PUStatusColor(QStringLiteral("#FFFFFF"));
        p.pixelSize = 12;
        p.background = PUStatusBrush::primaryGradient(true);
        break;
    case 2:
        // Four colours stand for normal, hover, pressed and disabled, in that order.
        p.text = PUStatusColor("#FFFFFF", "#FFFFFF", "#FFFFFF", "#CCCCCC");
        p.pixelSize = 14;
        // The border is visible in the disabled state alone, where the background turns
        // transparent: the filled button becomes a grey outline.
        p.border = both(PUStatusColor(T, T, T, "#CCCCCC"));
        p.background = gradientWithDisabled(T);
        p.fullyRounded = true;
        break;
    case 3:
        p.text = PUStatusColor("#03B5AD", "#03B5AD", "#03B5AD", "#CCCCCC");
        p.pixelSize = 14;
        p.border = gradientWithDisabled(QStringLiteral("#CCCCCC"));
        p.background = both(PUStatusColor("#FFFFFF", "#E6F8F7", "#D4F4F3", T));
        p.fullyRounded = true;
        break;
    case 4:
        p.text = PUStatusColor("#FFFFFF", "#03B5AD", "#03B5AD", "#CCCCCC");
        p.pixelSize = 14;
        // The reverse of type 2: a white outline at rest that gives way to a filled shape on hover
        // and press.
        p.border = both(PUStatusColor("#FFFFFF", T, T, T));
        p.background = both(PUStatusColor(T, "#FFFFFF", "#E6F8F7", T));
        p.fullyRounded = true;
        break;
    case 5:
        p.text = PUStatusColor("#03B5AD", "#03B5AD", "#03B5AD", "#BBBBBB");
        p.pixelSize = 14;
        p.border = gradientWithDisabled(QStringLiteral("#CCCCCC"));
        p.background = both(PUStatusColor("#FFFFFF", "#E6F8F7", "#D4F4F3", "#FFFFFF"));
        break;
    case 6:
        p.text = PUStatusColor("#333333", "#03B5AD", "#03B5AD", "#BBBBBB");
        p.pixelSize = 12;
        p.border = both(PUStatusColor("#333333", "#333333", "#333333", "#BBBBBB"));
        p.background = both(PUStatusColor("#FFFFFF", "#E6F8F7", "#D4F4F3", "#FFFFFF"));
        break;
    case 7:
        p.text = PUStatusColor("#03B5AD", "#28BFB8", "#00A29A", "#CCCCCC");
        p.pixelSize = 16;
        break;
    case 8:
        p.text = PUStatusColor("#333333", "#333333", "#FFFFFF", "#333333");
        p.pixelSize = 14;
        // The two ends differ for the pressed state alone, so the gradient shows while the button
        // is held and the other states look flat.
        p.background = PUStatusBrush(PUStatusColor(T, "#E5E5E5", "#34BFCE", T),
                                     PUStatusColor(T, "#E5E5E5", "#22DB88", T));
        break;
    case 9:
        p.text = PUStatusColor(QStringLiteral("#333333"));
        p.pixelSize = 14;
        p.background = both(PUStatusColor(T, "#E5E5E5", "#DDDDDD", T));
        break;
    case 12:
        p.text = PUStatusColor(QStringLiteral("#333333"));
        p.pixelSize = 12;
        break;
    default:
        // Numbers without a preset, 10 and 11 among them, get invisible text rather than an error.
        p.text = PUStatusColor(T);
        break;
    }
    return p;
}
} // namespace

PUIconTextHButton::PUIconTextHButton(QWidget *parent, Qt::WindowFlags f)
    : PUClickedWidget(parent, f), m_iconSize(-1, -1)
{
}

// The button starts without a parent, so the caller has to give it one or delete it.
PUIconTextHButton::PUIconTextHButton(int type, const QString &text, const QString &iconPath)
    : PUClickedWidget(nullptr), m_icon(iconPath), m_iconSize(16, 16), m_text(text)
{
    const Preset preset = presetFor(type);
    setFixedSize(130, 30);
    m_spacing = (type == 8 || type == 9) ? 7 : 4;
    // A margin above 0 also switches placement() from centring to left alignment, so type 8 lines
    // up at the left while the other presets are centred.
    m_leftMargin = type == 8 ? 15 : 0;
    m_textColors = preset.text;
    m_textFont.setPixelSize(preset.pixelSize);
    PUStatusStyle style(preset.border, preset.background);
    style.setFullyRounded(preset.fullyRounded);
    style.setRadius(type == 9 ? 8 : 6);
    // Set for types without a border colour too; paintEvent looks at this width when it places the
    // text.
    style.setBorderWidth(1);
    setStatusStyle(style);
}

void PUIconTextHButton::setIconPath(const QString &path)
{
    m_icon.setPath(path);
    update();
}

void PUIconTextHButton::setIconSize(const QSize &size)
{
    if (m_iconSize == size)
        return;
    m_iconSize = size;
    update();
}

void PUIconTextHButton::setTextFont(const QFont &font)
{
    if (m_textFont == font)
        return;
    m_textFont = font;
    update();
}

void PUIconTextHButton::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    update();
}

void PUIconTextHButton::setTextColors(const PUStatusColor &colors)
{
    m_textColors = colors;
    update();
}

void PUIconTextHButton::setSpacing(int spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    update();
}

void PUIconTextHButton::setLeftMargin(int margin)
{
    if (m_leftMargin == margin)
        return;
    m_leftMargin = margin;
    update();
}

void PUIconTextHButton::setShowDot(bool show)
{
    if (m_showDot == show)
        return;
    m_showDot = show;
    update();
}

// Returns its argument, changed or not. A count below 1 hides the badge and lets the dot appear if
// it is switched on.
int PUIconTextHButton::setBadgeCount(int count)
{
    if (m_badgeCount != count) {
        m_badgeCount = count;
        update();
    }
    return count;
}

void PUIconTextHButton::placement(QRect *iconRect, int *textX) const
{
    const QRect r(0, 0, width(), height());
    // Without a path the icon takes no room, whatever size was set, and the text is placed alone.
    const QSize iconSize = m_icon.path().isEmpty() ? QSize(0, 0) : m_iconSize;
    // Measured for this widget as the paint device, so the width fits what the painter will draw.
    const QRect textRect = QFontMetrics(m_textFont, const_cast<PUIconTextHButton *>(this))
                               .boundingRect(r, Qt::AlignCenter, m_text);
    // Left-aligned case: margin 15, a 16 by 16 icon, spacing 7 and height 30 put the icon at (15,
    // 7) and the text at 38. Otherwise, in a 130 wide button with 60 wide text and spacing 4, the
    // group of 80 starts at 25 and the text at 45.
    if (m_leftMargin >= 1 && iconSize.width() >= 1) {
        *iconRect = QRect(m_leftMargin, (r.height() - iconSize.height()) / 2, iconSize.width(),
                          iconSize.height());
        *textX = iconSize.width() + m_leftMargin + m_spacing;
    } else if (iconSize.width() != 0) {
        // Icon and text centred as one group.
        const int x = (r.width() - (textRect.width() + iconSize.width() + m_spacing)) / 2;
        *iconRect = QRect(x, (r.height() - iconSize.height()) / 2, iconSize.width(),
                          iconSize.height());
        *textX = x + iconSize.width() + m_spacing;
    } else {
        *iconRect = QRect();
        *textX = m_leftMargin >= 1 ? m_leftMargin : (r.width() - textRect.width()) / 2;
    }
}

QRect PUIconTextHButton::iconRect() const
{
    QRect rect;
    int x = 0;
    placement(&rect, &x);
    return rect;
}

int PUIconTextHButton::textX() const
{
    QRect rect;
    int x = 0;
    placement(&rect, &x);
    return x;
}

void PUIconTextHButton::paintEvent(QPaintEvent *event)
{
    PUClickedWidget::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    const QRect r(0, 0, width(), height());
    const int s = state();
    QRect iconRect;
    int textX = 0;
    placement(&iconRect, &textX);
    // placement() leaves a null rectangle when there is no icon.
    if (!iconRect.isNull())
        m_icon.paint(&painter, iconRect, s);

    // Buttons with a border show their text one pixel higher.
    const int d = statusStyle().borderWidth() >= 1 ? 1 : 0;
    painter.setFont(m_textFont);
    painter.setPen(m_textColors.color(s));
    // The full height is kept and the top shifted, which moves the centred text up. The rectangle
    // runs to the right edge, so long text can reach under the badge, which is drawn later and
    // covers it.
    painter.drawText(QRectF(textX, -d, r.width() - textX, r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);

    if (m_badgeCount >= 1) {
        // 99 is shown as it is, 100 and more as "99+", so the label fits the fixed badge width.
        const QString label = m_badgeCount > 99 ? QStringLiteral("99+") : QString::number(m_badgeCount);
        // In a 130 by 30 button this is x 98, y 8, leaving 10 pixels at the right. The radius of 7
        // is half the height and rounds the ends fully.
        const QRect badge(r.width() - 32, (r.height() - 14) / 2, 22, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QStringLiteral("#D60031")));
        painter.drawRoundedRect(badge, 7, 7);
        painter.setPen(QColor(QStringLiteral("#FFFFFF")));
        // A fresh font keeps the badge independent of the button's text font.
        QFont font;
        font.setPixelSize(10);
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter, label);
    } else if (m_showDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QStringLiteral("#D60031")));
        // Ends 10 pixels from the right edge as the badge does: 130 - 16 + 6 = 120.
        painter.drawEllipse(r.width() - 16, (r.height() - 6) / 2, 6, 6);
    }
}
