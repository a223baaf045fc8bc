/*
 * Lays out a one-row strip and keeps its widgets in step with what the owner sets. Clicks and
 * seeks go out as signals and change no play state here, so the icon turns only when the owner
 * calls setPlayState. A length has to be set before a position, because the slider holds its value
 * to its range.
 */
#include "pumediatoolbar.h"

#include "puiconbutton.h"
#include "puslider.h"
#include "puutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PUMediaToolbar::PUMediaToolbar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout *column = PUUtils::newVBoxLayout();
    setLayout(column);
    column->addStretch();
    setFixedHeight(34);
    // The leading dot limits the rule to this exact class, so child widgets do not take the
    // background; WA_StyledBackground makes a plain QWidget subclass draw it.
    setStyleSheet(QStringLiteral(".PUMediaToolbar{background: #b2000000;border-radius: 8px;}"));

    QHBoxLayout *row = PUUtils::newHBoxLayout();
    column->addLayout(row);
    column->addStretch();
    row->addSpacing(10);
    row->setSpacing(8);

    m_playButton = new PUIconButton(this);
    m_playButton->setFixedSize(20, 20);
    connect(m_playButton, &PUClickedWidget::sigClicked, this, [this] { emit sigStateBtnClicked(); });
    row->addWidget(m_playButton);

    m_positionLabel = newTimeLabel();
    row->addWidget(m_positionLabel);

    m_slider = new PUSlider(this);
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("MediaSlider"));
    m_slider->setFixedHeight(20);
    connect(m_slider, &PUSlider::sigSeekPotion, this, &PUMediaToolbar::sigSeekPotion);
    row->addWidget(m_slider);

    m_durationLabel = newTimeLabel();
    row->addWidget(m_durationLabel);
    row->addSpacing(10);

    setPlayState(0);
    reset();
}

QLabel *PUMediaToolbar::newTimeLabel()
{
    auto *label = new QLabel(this);
    label->setFont(PUUtils::makeFont(14, false));
    // A fixed width keeps the slider from shifting as the digits change.
    label->setFixedWidth(60);
    label->setStyleSheet(QStringLiteral("color:#b2ffffff"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void PUMediaToolbar::reset()
{
    setPlayState(0);
    if (!m_slider->isPressed())
        m_slider->setValue(0);
    m_positionLabel->setText(PUUtils::formatSeconds(0));
    // With the range at 0 to 0 the slider stays at 0: setPosition(90) before setDuration changes
    // only the label, to 00:01:30.
    m_slider->setRange(0, 0);
    m_durationLabel->setText(PUUtils::formatSeconds(0));
}

void PUMediaToolbar::setPosition(int seconds)
{
    if (!m_slider->isPressed())
        m_slider->setValue(seconds);
    m_positionLabel->setText(PUUtils::formatSeconds(seconds));
}

void PUMediaToolbar::setDuration(int seconds)
{
    m_slider->setRange(0, seconds);
    m_durationLabel->setText(PUUtils::formatSeconds(seconds));
}

void PUMediaToolbar::setPlayState(int state)
{
    m_playState = state;
    m_playButton->setIconPath(state == 1 ? QStringLiteral(":/image_svg/btn_pause_normal.svg")
                                         : QStringLiteral(":/image_svg/btn_play_normal.svg"));
}
