/*
 * Moves a label with the user's name and phone around inside a given rectangle. A timer calls
 * slotUpdatePos, which walks a random number of steps in one direction, then draws a new one, and
 * clamps the position to the range. The random numbers come from a replaceable function, so a
 * fixed sequence gives a fixed path.
 */
#include "pwatermark.h"

#include "ploginmanager.h"
#include "puengine.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QRandomGenerator>
#include <QTime>
#include <QTimer>
#include <QtMath>

#include <memory>

namespace {
// Twelve directions of 30 degrees make the full circle.
const int kDirections = 12;
const int kMaxSteps = 100;
const int kMoveIntervalMs = 300;
} // namespace

PWaterMark::PWaterMark(QWidget *parent, Random random)
    : QWidget(parent), m_label(new QLabel(this)), m_timer(new QTimer(this)), m_random(std::move(random))
{
    setObjectName(QStringLiteral("PWaterMark"));
    resize(270, 32);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label->setObjectName(QStringLiteral("labelWaterMark"));
    m_label->setStyleSheet(
        QStringLiteral("font-size: 20px;\nfont-weight: 400;\ncolor: #80CCCCCC;\nline-height: 28px;\n"));
    layout->addWidget(m_label);

    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);

    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    m_label->setText(info.nick_name + QLatin1Char('/') + info.phone);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0.05);
    shadow->setColor(QColor(PUEngine::getThemeColor(QStringLiteral("#33000000"))));
    m_label->setGraphicsEffect(shadow);

    if (!m_random) {
        // Held by shared pointer, so copies of the function go on with one common sequence.
        auto generator = std::make_shared<QRandomGenerator>(
            static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
        m_random = [generator] { return generator->generate() & 0x7FFFFFFFu; };
    }
    m_stepsDone = 0;
    // The draw order matters to a scripted generator: steps before direction here, direction
    // before steps in slotUpdatePos.
    m_steps = static_cast<int>(m_random() % kMaxSteps);
    m_direction = static_cast<int>(m_random() % kDirections);

    m_timer->setInterval(kMoveIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &PWaterMark::slotUpdatePos);
    // Until setMoveRange is called both corners are (0,0), and the clamp holds the label there.
    m_timer->start();
}

int PWaterMark::randomOffset(int span)
{
    // Zero would divide by zero below, and a negative span would turn into a huge unsigned one.
    if (span <= 0)
        return 0;
    return static_cast<int>(m_random() % static_cast<quint32>(span));
}

void PWaterMark::setMoveRange(QPoint topLeft, QPoint bottomRight)
{
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    // In a range 1280 wide, a label of 270 leaves a span of 1010, so x lies 0 to 1009 from the
    // left edge.
    const int x = topLeft.x() + randomOffset(bottomRight.x() - topLeft.x() - width());
    const int y = topLeft.y() + randomOffset(bottomRight.y() - topLeft.y() - height());
    m_position = QPointF(x, y);
    moveToPosition();
}

void PWaterMark::slotUpdatePos()
{
    // The tick that draws a new direction also moves, so a draw of 3 steps gives 4 moves.
    if (m_stepsDone >= m_steps) {
        m_direction = static_cast<int>(m_random() % kDirections);
        m_steps = static_cast<int>(m_random() % kMaxSteps);
        m_stepsDone = 0;
    } else {
        ++m_stepsDone;
    }
    // Sine goes to x and cosine to y, which grows downwards: 0 is down, 3 right, 6 up and 9 left.
    const qreal angle = qDegreesToRadians(m_direction * 30.0);
    m_position += QPointF(qSin(angle), qCos(angle));
    // The far edge first: in a range smaller than the label the near edge (top-left) wins.
    const qreal maxX = m_bottomRight.x() - width();
    const qreal maxY = m_bottomRight.y() - height();
    // The clamped value is stored, so a label at an edge slides along it or waits there until the
    // direction changes.
    m_position.setX(qMax<qreal>(m_topLeft.x(), qMin(m_position.x(), maxX)));
    m_position.setY(qMax<qreal>(m_topLeft.y(), qMin(m_position.y(), maxY)));
    moveToPosition();
}

void PWaterMark::moveToPosition()
{
    // Fractions are cut just for the move and stay in m_position; otherwise direction 1, with 0.5
    // pixels in x per step, would not advance sideways.
    move(static_cast<int>(m_position.x()), static_cast<int>(m_position.y()));
}
