/*
 * Builds one toast and takes it through its life. A show event prepares the fade-in and asks for a
 * turn by signal; playAnimation runs it when the turn comes. The end of the fade-in starts the
 * hold timer, whose timeout asks for a second turn for the fold, and the end of the fold closes
 * the toast. Preparing and playing are separate steps because other toasts may be animating in
 * between.
 */
#include "pgivelikestipwidget.h"

#include "pgivelikestipanimations.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {
// Shown until the user's room name is known.
const char kSampleName[] = "同学";
} // namespace

PGiveLikesTipWidget::PGiveLikesTipWidget(QWidget *parent, int uid)
    : QFrame(parent),
      m_uid(uid),
      m_likeIcon(new PUClickeWidget(this)),
      m_labelName(new QLabel(QString::fromUtf8(kSampleName), this)),
      m_labelLikesTip(new QLabel(QStringLiteral("获得点赞"), this)),
      m_opacityEffect(new QGraphicsOpacityEffect(this)),
      m_hideTimer(new QTimer(this)),
      m_animations(nullptr)
{
    setWindowTitle(QStringLiteral("PGiveLikesTipWidget"));
    setObjectName(QStringLiteral("PGiveLikesTipWidget"));
    setStyleSheet(QStringLiteral("#PGiveLikesTipWidget{\nbackground: #99000000;\nborder-radius: 12px;\n}"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // close() at the end of the fold therefore also deletes the toast, and its destroyed() signal
    // lets the owners drop it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(10);
    layout->setContentsMargins(14, 0, 14, 0);
    m_likeIcon->setObjectName(QStringLiteral("widgetLikeIcon"));
    m_likeIcon->setFixedSize(24, 24);
    m_likeIcon->setMouseTracking(true);
    m_likeIcon->setStyleSheet(QStringLiteral(" background:transparent;\nborder:none"));
    m_likeIcon->setStyleSheetPainted(false);
    m_likeIcon->setImage(PUEngine::getSkinPath(QStringLiteral(":/style/svg/userlist/icon_toasttip_like.svg")));
    m_labelName->setObjectName(QStringLiteral("labelName"));
    m_labelName->setMinimumSize(0, 0);
    m_labelName->setStyleSheet(
        QStringLiteral("font-weight: 400;\ncolor: #FFFFFF;\nfont-size: 14px;\n background:transparent;"));
    m_labelLikesTip->setObjectName(QStringLiteral("labelLikesTip"));
    m_labelLikesTip->setMinimumSize(0, 0);
    m_labelLikesTip->setMaximumWidth(56);
    m_labelLikesTip->setStyleSheet(QStringLiteral(
        " background:transparent;\n        font-size: 14px;\n       color: #FFFFFF;\n        border: none;"));
    layout->addWidget(m_likeIcon);
    layout->addWidget(m_labelName);
    layout->addWidget(m_labelLikesTip);

    // Starts fully transparent: a toast waiting for its turn takes up its place in the column but
    // can't be seen.
    m_opacityEffect->setOpacity(0);
    setGraphicsEffect(m_opacityEffect);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &PGiveLikesTipWidget::applyHideAnimation);
    // Must come after setGraphicsEffect, because the animations pick up the effect in their
    // constructor.
    m_animations = new PGiveLikesTipAnimations(this);
    connect(m_animations, &PGiveLikesTipAnimations::hideAnimationFinished, this,
            &PGiveLikesTipWidget::onHideAnimationFinished);
    connect(m_animations, &PGiveLikesTipAnimations::showAnimationFinished, this,
            &PGiveLikesTipWidget::onShowAnimationFinished);
    // Sets minimum and maximum alike; the animations lower the minimum to 0 before each run so the
    // fold can work.
    setFixedSize(kWidth, kHeight);
}

void PGiveLikesTipWidget::setName(const QString &name)
{
    m_labelName->setText(name);
    // The sound is created on the first name and reused after that. A toast that never gets a name
    // keeps the placeholder and stays silent.
    if (!m_sound) {
        m_sound = new QSoundEffect(this);
        m_sound->setSource(QUrl(QStringLiteral("qrc:/sound/Praise.wav")));
        m_sound->setLoopCount(1);
    }
    m_sound->play();
}

QString PGiveLikesTipWidget::name() const { return m_labelName->text(); }

void PGiveLikesTipWidget::playAnimation() { m_animations->start(); }

void PGiveLikesTipWidget::showEvent(QShowEvent *event)
{
    applyShowAnimation();
    QFrame::showEvent(event);
}

void PGiveLikesTipWidget::applyShowAnimation()
{
    WYX_AUTO_TIMER();
    // Prepared before the signal, since an idle queue calls playAnimation from inside the emit.
    m_animations->prepareShow();
    emit applyStartShow(this);
}

void PGiveLikesTipWidget::applyHideAnimation()
{
    WYX_AUTO_TIMER();
    m_animations->prepareHide();
    emit applyStartHide(this);
}

void PGiveLikesTipWidget::onShowAnimationFinished()
{
    // The end is reported first, which takes this toast out of the queue. The request to hide,
    // 2000 ms later, can then enter it as a new entry, and other toasts can animate during the
    // hold.
    emit animationFinished(this);
    m_hideTimer->start(kHoldMs);
}

void PGiveLikesTipWidget::onHideAnimationFinished()
{
    // The queue moves on to the next toast before this one closes.
    emit animationFinished(this);
    close();
}
