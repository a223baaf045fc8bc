#include "pgivelikesview.h"

#include "pgivelikestipanimationsequence.h"
#include "pgivelikestipwidget.h"
#include "pusermanager.h"
#include "zoneframewrapper.h"

#include <QVBoxLayout>

namespace {
constexpr int kTipPitch = 50; // a tip and the gap below it
constexpr int kGap = kTipPitch - PGiveLikesTipWidget::kHeight;

QString nameOf(uint uid)
{
    MultiSdk::UserInfo info;
    if (KX::ZoneFrameWrapper::instance()->GetUserInfo(uid, &info) && !info.nick_name.empty())
        return QString::fromStdString(info.nick_name);
    if (const PUserManager::UserPtr user = PUserManager::getInstance()->getUser(uid))
        return QString::fromStdString(user->getUserInfo().nick_name);
    return QString::number(uid);
}
} // namespace

PGiveLikesView::PGiveLikesView(QWidget *parent)
    : QWidget(parent), m_sequence(new PGiveLikesTipAnimationSequence(this)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("PGiveLikesView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kGap);
    m_layout->addStretch(1);
    setFixedWidth(PGiveLikesTipWidget::kWidth);
    updateHeight();
}

QList<PGiveLikesTipWidget *> PGiveLikesView::tips() const
{
    QList<PGiveLikesTipWidget *> living;
    for (const QPointer<PGiveLikesTipWidget> &tip : m_tips) {
        if (tip)
            living.append(tip.data());
    }
    return living;
}

void PGiveLikesView::onUserPraised(uint uid)
{
    auto *tip = new PGiveLikesTipWidget(nameOf(uid) + QStringLiteral(" +1"), this);
    connect(tip, &PGiveLikesTipWidget::applyStartShow, this, &PGiveLikesView::onItemApplyAnimation);
    connect(tip, &PGiveLikesTipWidget::applyStartHide, this, &PGiveLikesView::onItemApplyAnimation);
    connect(tip, &QObject::destroyed, this, [this] {
        // Later: the tip is half gone while it emits this.
        QMetaObject::invokeMethod(this, [this] { updateHeight(); }, Qt::QueuedConnection);
    });
    m_tips.append(tip);
    m_layout->addWidget(tip);
    updateHeight();
    tip->show();
}

void PGiveLikesView::onItemApplyAnimation(PGiveLikesTipWidget *tip) { m_sequence->addItem(tip); }

void PGiveLikesView::clearAll()
{
    m_sequence->clear();
    for (const QPointer<PGiveLikesTipWidget> &tip : qAsConst(m_tips)) {
        if (tip) {
            tip->hide();
            tip->deleteLater();
        }
    }
    m_tips.clear();
    updateHeight();
}

void PGiveLikesView::moveToAnchor(const QPoint &point)
{
    m_anchor = point;
    m_anchored = true;
    move(point.x() - width() + 30, point.y() - height() - 10);
}

void PGiveLikesView::updateHeight()
{
    m_tips.removeAll(QPointer<PGiveLikesTipWidget>());
    const int count = m_tips.size();
    setFixedHeight(count == 0 ? PGiveLikesTipWidget::kHeight : count * kTipPitch - kGap);
    if (m_anchored)
        moveToAnchor(m_anchor);
}
