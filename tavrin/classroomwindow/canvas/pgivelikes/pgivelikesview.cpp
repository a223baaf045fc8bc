/*
 * Stacks like toasts in a column that grows upward from an anchor point. Each praise adds a toast
 * at the top, and its requests to show or hide go to a shared sequence that plays them one at a
 * time. A destroyed toast is taken off the list and the column is resized, or closed when none is
 * left.
 */
#include "pgivelikesview.h"

#include "pgivelikestipanimationsequence.h"
#include "pgivelikestipwidget.h"
#include "pusermanager.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kGap = 10;
// Height a toast takes with its gap: 40 + 10 = 50.
constexpr int kPitch = PGiveLikesTipWidget::kHeight + kGap;
} // namespace

PGiveLikesView::PGiveLikesView(QWidget *parent)
    : QFrame(parent), m_sequence(new PGiveLikesTipAnimationSequence(this)), m_listLayout(nullptr)
{
    setObjectName(QStringLiteral("HandupView"));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("HandupItemScrollArea"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QFrame(scroll);
    list->setObjectName(QStringLiteral("HandupItemList"));
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(kGap);
    scroll->setWidget(list);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    resize(PGiveLikesTipWidget::kWidth, PGiveLikesTipWidget::kHeight + kGap);
}

PGiveLikesView::~PGiveLikesView()
{
    // The toasts are children and are destroyed after this body, when m_tips is already gone;
    // removeTip must not run then.
    for (PGiveLikesTipWidget *tip : qAsConst(m_tips))
        disconnect(tip, &QObject::destroyed, this, nullptr);
}

void PGiveLikesView::onUserPraised(int uid)
{
    auto *tip = new PGiveLikesTipWidget(this, uid);
    if (const PUserManager::UserPtr user = PUserManager::getInstance()->getUser(uint(uid)))
        tip->setName(QString::fromStdString(user->getUserInfo().nick_name));
    m_listLayout->insertWidget(0, tip);
    m_tips.append(tip);
    // Connected before the toast is shown, since its show event emits applyStartShow.
    connect(tip, &PGiveLikesTipWidget::applyStartShow, this, &PGiveLikesView::onItemApplyAnimation);
    connect(tip, &PGiveLikesTipWidget::applyStartHide, this, &PGiveLikesView::onItemApplyAnimation);
    connect(tip, &QObject::destroyed, this, [this, tip] { removeTip(tip); });
    layoutView();
    // In a shown column the toast starts at once rather than on the layout's queued show.
    if (isVisible())
        tip->show();
}

void PGiveLikesView::moveToAnchor(QPoint anchor)
{
    // Kept so that layoutView can place the column again after its height changes.
    m_anchor = anchor;
    // The right edge ends 30 past the anchor and the bottom 10 above it. For anchor (500, 300) and
    // a size of 212 by 40 the corner is (318, 250).
    move(anchor.x() - width() + 30, anchor.y() - height() - 10);
}

void PGiveLikesView::clearAll()
{
    // Deletion is deferred: deleting here would call removeTip and change the list during the
    // loop.
    for (PGiveLikesTipWidget *tip : qAsConst(m_tips))
        tip->deleteLater();
    m_tips.clear();
    if (m_sequence)
        m_sequence->clear();
}

void PGiveLikesView::onItemApplyAnimation(PGiveLikesTipWidget *item)
{
    if (m_sequence)
        m_sequence->addItem(item);
}

void PGiveLikesView::removeTip(const PGiveLikesTipWidget *tip)
{
    // The toast is being destroyed, so the pointer is only compared. After clearAll it is no
    // longer found, and the column closes if no new toast has come in.
    const int at = m_tips.indexOf(const_cast<PGiveLikesTipWidget *>(tip));
    if (at >= 0)
        m_tips.removeAt(at);
    if (m_tips.isEmpty()) {
        clearAll();
        close();
    }
    layoutView();
}

void PGiveLikesView::layoutView()
{
    const int n = m_tips.size();
    // The last toast has no gap below it: three give 3 * 50 - 10 = 140. An empty column keeps the
    // height of one.
    resize(width(), n > 0 ? n * kPitch - kGap : PGiveLikesTipWidget::kHeight);
    moveToAnchor(m_anchor);
}
