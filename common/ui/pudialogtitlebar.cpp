/*
 * Lays out a title bar as left, middle and right groups with equal stretches between them. Widgets
 * enter a group through addTo(), which ignores null, while the window buttons stay outside the
 * layout and are told of each resize.
 */
#include "pudialogtitlebar.h"

#include "putitlebuttonwidget.h"
#include "puutils.h"

#include <QBoxLayout>
#include <QLabel>

PUDialogTitlebar::PUDialogTitlebar(QWidget *parent, Qt::WindowFlags f) : QWidget(parent, f)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 0, 5, 0);
    m_leftGroup = PUUtils::newHBoxLayout();
    m_middleGroup = PUUtils::newHBoxLayout();
    m_rightGroup = PUUtils::newHBoxLayout();
    layout->addLayout(m_leftGroup);
    // Equal stretches centre the middle group only if the outer groups are equally wide. In a
    // 400-pixel bar with a left group of 40, a middle of 100 and an empty right one, the middle's
    // centre lies at 220, not 200.
    layout->addStretch(1);
    layout->addLayout(m_middleGroup);
    layout->addStretch(1);
    layout->addLayout(m_rightGroup);

    // Not in the layout: the buttons place themselves at the top right.
    m_buttons = new PUTitleButtonWidget(this);
    m_buttons->setMinBtnVisible(false);
    m_buttons->setFullBtnVisible(false);
}

void PUDialogTitlebar::setTitle(const QString &title)
{
    // The label is made on demand, so titleLabel() is null before the first title, and middle
    // widgets added earlier come before it.
    if (!m_titleLabel) {
        m_titleLabel = new QLabel;
        m_titleLabel->setStyleSheet(QStringLiteral(
            "QLabel{font-size:14px;font-weight:400;color:#333333;line-height:20px;}"));
        addTo(m_middleGroup, m_titleLabel);
    }
    m_titleLabel->setText(title);
}

QString PUDialogTitlebar::title() const { return m_titleLabel ? m_titleLabel->text() : QString(); }

void PUDialogTitlebar::addWidget(QWidget *widget) { addTo(m_middleGroup, widget); }
void PUDialogTitlebar::addLeftWidget(QWidget *widget) { addTo(m_leftGroup, widget); }
void PUDialogTitlebar::addRightWidget(QWidget *widget) { addTo(m_rightGroup, widget); }

void PUDialogTitlebar::addTo(QHBoxLayout *group, QWidget *widget)
{
    if (widget)
        group->addLayout(PUUtils::newCenteredVBoxLayout(widget));
}

void PUDialogTitlebar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_buttons->updateGeometry();
}
