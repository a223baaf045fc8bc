/*
 * Shows one raised hand as a row that lives for one cycle of show, stay and hide. The first
 * showEvent emits applyStartShow; when the show animation ends, the hide timer runs for StayMs and
 * then emits applyStartHide; the end of the hide animation closes the row, which deletes it. Mic
 * and stage changes update m_user.state_bits independently of this cycle.
 */
#include "handupitem.h"

#include "handupitemanimations.h"
#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pstagemanager.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace KX {

namespace {
constexpr uint kMicOpen = 0x1;
constexpr uint kOnStage = 0x2;
// Qt reads these as #AARRGGBB: B2 is 178/255, about 70 % opaque, and CC is 204/255, 80 %.
const char kRowColour[] = "#B2000000";
const char kHoveredColour[] = "#CC000000";

bool autoSpeak()
{
    QSharedPointer<PCourse> course = PCourseManager::getInstance()->getCurrentCourse();
    return course && course->getInfo().autoSpeakWhenHandup;
}
} // namespace

HandupItem::HandupItem(const MultiSdk::UserInfo &user)
    : m_user(user), m_name(new QLabel(this)), m_icon(new QLabel(this)), m_button(new QPushButton(this)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("HandupItem"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_name->setObjectName(QStringLiteral("HandupItemNameLabel"));
    m_name->setFixedWidth(75);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_name->setText(QString::fromStdString(user.nick_name));
    m_icon->setObjectName(QStringLiteral("HandupItemIcon"));
    m_icon->setFixedSize(16, 16);
    m_button->setObjectName(QStringLiteral("HandupItemActionBtn"));
    m_button->setFixedSize(ButtonWidth, Height);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    connect(m_button, &QPushButton::clicked, this, &HandupItem::OnClickSpeak);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(10);
    layout->addWidget(m_name, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    layout->addWidget(m_icon, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    layout->addStretch();
    setFixedWidth(Width);
    setMinimumHeight(0);
    setBackground(kRowColour);

    // Starts fully transparent; the same effect is handed to the animations below.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_hideTimer.setSingleShot(true);
    // m_animations is set a few lines below; the lambda reads the member when the timer fires,
    // which is after the show animation.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        m_animations->prepareHide();
        emit applyStartHide(this);
    });
    m_animations = new HandupItemAnimations(this, m_opacity);
    connect(m_animations, &HandupItemAnimations::showAnimationFinished, this, &HandupItem::onShowAnimationFinished);
    connect(m_animations, &HandupItemAnimations::hideAnimationFinished, this, &HandupItem::onHideAnimationFinished);
    updateActionButton();
}

void HandupItem::setBackground(const char *colour)
{
    setStyleSheet(QStringLiteral("QFrame#HandupItem{background-color:%1;border:none;border-radius:4px;}")
                      .arg(PUEngine::getThemeColor(QLatin1String(colour))));
}

void HandupItem::updateActionButton()
{
    const Locale &locale = Locale::GetInstance();
    if (m_user.state_bits & kMicOpen) {
        m_button->setText(locale.GetStringFromID(QStringLiteral("IDS_ALREADY_SPEAK")));
    } else {
        m_button->setText(locale.GetStringFromID(QStringLiteral("IDS_GO_ON_STAGE_AND_SPEAK")));
        m_button->setEnabled(true);
    }
}

void HandupItem::OnUserMicStateChange(bool set)
{
    // Changes bit 0 alone: with state 3, closing the mic gives 3 & ~1 = 2, so the stage bit stays.
    m_user.state_bits = set ? (m_user.state_bits | kMicOpen) : (m_user.state_bits & ~kMicOpen);
    updateActionButton();
}

void HandupItem::OnUserStageStateChange(bool set)
{
    m_user.state_bits = set ? (m_user.state_bits | kOnStage) : (m_user.state_bits & ~kOnStage);
    updateActionButton();
}

void HandupItem::OnClickSpeak()
{
    // Hiding does not delete the row; close() at the end of the hide animation does.
    hide();
    if (!PStageManager::getInstance()->setUserHeadState(m_user.uid, true))
        LOG_INFO(QStringLiteral("PStageManager::getInstance()->setUserHeadState failed"));
}

void HandupItem::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Qt sends a show event at every showing, but the cycle must start once.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_animations->prepareShow();
    emit applyStartShow(this);
}

void HandupItem::onShowAnimationFinished()
{
    emit animationFinished(this);
    // Started before the automatic speak, which hides the row, so that the hidden row still comes
    // to its close().
    m_hideTimer.start(StayMs);
    if (autoSpeak()) {
        // No button is needed when speaking starts by itself, so its width goes too.
        setFixedWidth(Width - ButtonWidth);
        m_button->hide();
        OnClickSpeak();
    } else {
        m_button->show();
        setFixedWidth(Width);
    }
}

void HandupItem::onHideAnimationFinished()
{
    // Listeners get the pointer before close(), since WA_DeleteOnClose then schedules the
    // deletion.
    emit animationFinished(this);
    close();
}

void HandupItem::enterEvent(QEvent *event)
{
    setBackground(kHoveredColour);
    QFrame::enterEvent(event);
}

void HandupItem::leaveEvent(QEvent *event)
{
    setBackground(kRowColour);
    update();
    QFrame::leaveEvent(event);
}

} // namespace KX
