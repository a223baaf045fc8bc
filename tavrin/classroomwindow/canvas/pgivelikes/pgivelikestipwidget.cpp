#include "pgivelikestipwidget.h"

#include "pgivelikestipanimations.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

PGiveLikesTipWidget::PGiveLikesTipWidget(const QString &text, QWidget *parent)
    : QFrame(parent), m_opacity(new QGraphicsOpacityEffect(this)), m_animations(nullptr),
      m_holdTimer(new QTimer(this)), m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("PGiveLikesTipWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_animations = new PGiveLikesTipAnimations(this);

    auto *icon = new QLabel(this);
    icon->setFixedSize(28, 28);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/Image/GiveLikes/icon_like.png")));
    m_text->setObjectName(QStringLiteral("PGiveLikesTipText"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(icon);
    layout->addWidget(m_text, 1);

    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldMs);
    connect(m_holdTimer, &QTimer::timeout, this, &PGiveLikesTipWidget::applyHideAnimation);
    connect(m_animations, &PGiveLikesTipAnimations::showAnimationFinished, this,
            &PGiveLikesTipWidget::onShowAnimationFinished);
    connect(m_animations, &PGiveLikesTipAnimations::hideAnimationFinished, this,
            &PGiveLikesTipWidget::onHideAnimationFinished);
}

QString PGiveLikesTipWidget::text() const { return m_text->text(); }

void PGiveLikesTipWidget::playAnimation() { m_animations->start(); }

void PGiveLikesTipWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_animations->prepareShow();
    emit applyStartShow(this);
}

void PGiveLikesTipWidget::onShowAnimationFinished()
{
    emit animationFinished(this);
    m_holdTimer->start();
}

void PGiveLikesTipWidget::applyHideAnimation()
{
    m_animations->prepareHide();
    emit applyStartHide(this);
}

void PGiveLikesTipWidget::onHideAnimationFinished()
{
    emit animationFinished(this);
    close();
}
