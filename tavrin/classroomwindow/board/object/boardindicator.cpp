/*
 * Shows small pictures on a board layer: a pointer, a pen, and a pen with a writer's name. The two
 * pens share one pattern: an event moves and shows the item and restarts a single-shot timer,
 * whose timeout hides it again. Pictures come from the shared image cache, and for the pens a
 * colour code selects which one.
 */
#include "boardindicator.h"

#include "boardcolor.h"
#include "boardconstants.h"
#include "boardglobaldata.h"
#include "penevent.h"

#include <QFont>
#include <QPainter>

namespace KX {

namespace {
constexpr int kPointerImage = 2;
constexpr int kTeacherPenImage = 10;
constexpr int kOtherPenImage = 11;
constexpr int kMargin = 50;

bool hasPenImage(int code) { return code >= 1 && code <= 8; }
// Codes 1 to 8 map to images 10 to 17, so check hasPenImage first.
int penImageOf(int code) { return code + 9; }
} // namespace

BoardMouseIndicator::BoardMouseIndicator(BoardLayer *layer)
    : BoardLayerObject(false, layer), m_pixmap(BoardPenImageCache::getInstance()->getPixmap(kPointerImage))
{
}

QRectF BoardMouseIndicator::rect() const
{
    // The margin widens the picture on all four sides: a 32 by 32 picture gives a rectangle from
    // (-50, -50) that is 132 wide and high.
    return QRectF(m_pixmap.rect()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void BoardMouseIndicator::paint(QPainter *painter) { painter->drawPixmap(0, 0, m_pixmap); }

BoardPenIndicator::BoardPenIndicator(BoardLayer *layer) : BoardIndicator(layer)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(2500);
    // The signal connected below reports later changes only, so the current colour has to be read
    // once here.
    updatePenImage();
    connect(BoardGlobalData::getInstance(), &BoardGlobalData::writingColorChanged, this,
            &BoardPenIndicator::updatePenImage);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { hide(); });
}

void BoardPenIndicator::updatePenImage()
{
    const int code = castFromColor(BoardGlobalData::getInstance()->writingColor());
    // A colour without a pen image leaves the previous picture in place. The geometry notice must
    // come before the swap because rect() is computed from the pixmap.
    if (hasPenImage(code)) {
        prepareGeometryChange();
        m_pixmap = BoardPenImageCache::getInstance()->getPixmap(penImageOf(code));
    }
    update();
}

void BoardPenIndicator::penEvent(const PenEvent &event)
{
    show();
    // Starting a running timer restarts it, so the pen stays visible while events keep arriving.
    m_hideTimer.start();
    setPos(event.to());
}

QRectF BoardPenIndicator::rect() const
{
    return QRectF(m_pixmap.rect()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void BoardPenIndicator::paint(QPainter *painter) { painter->drawPixmap(0, 0, m_pixmap); }

BoardWritingIndicator::BoardWritingIndicator(int writerId, BoardLayer *layer) : BoardIndicator(layer)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(500);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { hide(); });
    BoardGlobalData *data = BoardGlobalData::getInstance();
    m_pixmap = BoardPenImageCache::getInstance()->getPixmap(data->isTeacher(writerId) ? kTeacherPenImage
                                                                                       : kOtherPenImage);
    m_name = data->getUserName(writerId);
    // The three dots come on top of the limit, so a shortened name is three characters longer than
    // the constant.
    if (m_name.size() > BoardConstants::kWritingIndicatorNameLength)
        m_name = m_name.left(BoardConstants::kWritingIndicatorNameLength) + QStringLiteral("...");
}

void BoardWritingIndicator::showAt(int colourCode, const QPointF &scenePoint)
{
    setPos(scenePoint);
    show();
    m_hideTimer.start();
    // The colour and picture are looked up again only when the code differs from the last one. A
    // code without a pen image still changes the text colour but keeps the old picture.
    if (colourCode != m_colourCode) {
        m_textColour = castToColor(colourCode);
        m_colourCode = colourCode;
        if (hasPenImage(colourCode))
            m_pixmap = BoardPenImageCache::getInstance()->getPixmap(penImageOf(colourCode));
    }
    update();
}

QRectF BoardWritingIndicator::rect() const
{
    return QRectF(0, 0, BoardConstants::kWritingIndicatorWidth, BoardConstants::kWritingIndicatorHeight)
        .adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void BoardWritingIndicator::paint(QPainter *painter)
{
    painter->drawPixmap(BoardConstants::writingIndicatorPenPos(), m_pixmap);
    QFont font = painter->font();
    font.setPixelSize(BoardConstants::kWritingIndicatorFontPixelSize);
    painter->setFont(font);
    painter->setPen(m_textColour);
    painter->drawText(BoardConstants::writingIndicatorNamePos(), m_name);
}

} // namespace KX
