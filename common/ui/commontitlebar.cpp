/*
 * Provides a title bar 40 pixels high with a centred text label. The label is a child of the bar
 * but not part of its layout, so setTitle() and resizeEvent() both call placeLabel() to keep it
 * centred.
 */
#include "commontitlebar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace KX {

CommonTitleBar::CommonTitleBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CommonTitleBar"));
    setFixedHeight(40);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    // Placed by hand so that it stays centred whatever else the bar holds.
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("CommonTitleBarLabel"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
}

void CommonTitleBar::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    // No layout sizes the label, so it must fit its new text before placeLabel() reads its width
    // and height.
    m_titleLabel->adjustSize();
    placeLabel();
}

QString CommonTitleBar::title() const { return m_titleLabel->text(); }

void CommonTitleBar::setLabelObjectName(const QString &name) { m_titleLabel->setObjectName(name); }

void CommonTitleBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeLabel();
}

void CommonTitleBar::placeLabel()
{
    // In a 400 pixel wide bar, a 100 pixel label starts at 200 - 50 = 150.
    m_titleLabel->move(width() / 2 - m_titleLabel->width() / 2,
                       height() / 2 - m_titleLabel->height() / 2);
}

} // namespace KX
