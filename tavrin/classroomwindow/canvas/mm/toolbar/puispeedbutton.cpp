/*
 * Draws a fixed size tile with a speed caption and a bar beneath it, both recoloured to show
 * selection. Nothing here reacts to a click by itself: the owner calls setSelected on its tiles,
 * so keeping a single choice is the owner's job.
 */
#include "puispeedbutton.h"

#include "puengine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

PUISpeedButton::PUISpeedButton(QWidget *parent) : PUClickeWidget(parent)
{
    setObjectName(QStringLiteral("PUISpeedButton"));
    setFixedSize(100, 66);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // This stretch shrinks to what the fixed parts leave: 66 - 18 - 20 - 5 = 23 above the caption.
    column->addItem(new QSpacerItem(20, 211, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_3"));
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_labelSpeed = new QLabel(this);
    m_labelSpeed->setObjectName(QStringLiteral("labelSpeed"));
    m_labelSpeed->setFixedSize(50, 18);
    m_labelSpeed->setAlignment(Qt::AlignCenter);
    row->addWidget(m_labelSpeed);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row);
    column->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_labelSelected = new QLabel(this);
    m_labelSelected->setObjectName(QStringLiteral("labelSelected"));
    m_labelSelected->setFixedSize(100, 5);
    column->addWidget(m_labelSelected);

    setMouseTracking(true);
    setHandCursor(true);
    setCursor(Qt::PointingHandCursor);
    // Applies the unselected colours, so both labels must exist by now.
    setSelected(false);
}

void PUISpeedButton::setSelected(bool selected)
{
    m_selected = selected;
    if (selected) {
        const QString colour = PUEngine::getThemeColor(QStringLiteral("#03B5AD"));
        m_labelSelected->setStyleSheet(QStringLiteral("QLabel{background:%1}").arg(colour));
        m_labelSpeed->setStyleSheet(QStringLiteral("QLabel{color:%1}").arg(colour));
    } else {
        // The bar turns transparent rather than hidden, so it keeps its 5 pixels and the caption
        // does not shift.
        m_labelSelected->setStyleSheet(QStringLiteral("QLabel{background:transparent}"));
        m_labelSpeed->setStyleSheet(
            QStringLiteral("QLabel{color:%1}").arg(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    }
}

// The text is kept without the "X" because MMMaskLayer turns it into a number, and "1.25X" would
// not parse.
void PUISpeedButton::setSpeedText(const QString &text)
{
    m_speedText = text;
    m_labelSpeed->setText(text + QStringLiteral("X"));
}
