/*
 * Shows the raised hands as a scrolling column of rows, with a count button and two scroll buttons
 * beside it. onUserHandup() puts a row into m_items and the layout; the row's requests to animate
 * then go to m_sequence. The pointer entering the view holds the fade-outs, and its leaving starts
 * m_clearTimer, which drops all rows together. When a row is destroyed and m_items is empty, the
 * view closes itself.
 */
#include "handupview.h"

#include "handupitem.h"
#include "handupitemanimationssequence.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace KX {

namespace {
// Row height plus the layout's spacing of 6: 38 pixels from one row to the next.
constexpr int kRowStep = HandupItem::Height + 6;
constexpr int kVisibleRows = 6;
// Six rows and the five gaps of 6 between them: 192 + 30.
constexpr int kCollapsedHeight = HandupItem::Height * kVisibleRows + 30; // 222
// Fifteen rows and their fourteen gaps: 480 + 84.
constexpr int kExpandedHeight = HandupItem::Height * 15 + 84;            // 564
// One more than the expanded list can show without scrolling.
constexpr int kCountButtonFrom = 16;
} // namespace

HandupView::HandupView(QWidget *parent)
    : QFrame(parent), m_scrollArea(new QScrollArea(this)), m_countButton(new QPushButton(this)),
      m_upButton(new QPushButton(this)), m_downButton(new QPushButton(this)),
      m_sequence(new HandupItemAnimationsSequence(this))
{
    setObjectName(QStringLiteral("HandupView"));
    m_scrollArea->setObjectName(QStringLiteral("HandupItemScrollArea"));
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    auto *list = new QFrame;
    list->setObjectName(QStringLiteral("HandupItemList"));
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    // The stretch stays the last item and keeps the rows at the top; onUserHandup() inserts before
    // it.
    m_listLayout->addStretch();
    m_scrollArea->setWidget(list);

    m_countButton->setObjectName(QStringLiteral("HandupViewDropDownBtn"));
    m_countButton->setCheckable(true);
    m_countButton->setFixedSize(50, HandupItem::Height);
    m_countButton->hide();
    for (QPushButton *button : {m_upButton, m_downButton}) {
        button->setFixedSize(16, 16);
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
    }
    m_upButton->setObjectName(QStringLiteral("HandupViewScrollUpBtn"));
    m_downButton->setObjectName(QStringLiteral("HandupViewScrollDownBtn"));
    for (QPushButton *button : {m_countButton, m_upButton, m_downButton})
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 5, 0, 5);
    column->setSpacing(0);
    column->addWidget(m_countButton);
    column->addSpacing(5);
    column->addWidget(m_upButton, 0, Qt::AlignTop);
    column->addStretch();
    column->addWidget(m_downButton);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The list sets its own height by its rows; the layout must not hold it taller.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_scrollArea);
    layout->addLayout(column);
    // 173 for a row, 50 for the count button and 10 for the spacing make 233; later resizes change
    // only the height.
    resize(HandupItem::Width + 50 + 10, HandupItem::Height);

    m_clearTimer.setSingleShot(true);
    connect(&m_clearTimer, &QTimer::timeout, this, &HandupView::clearAll);
    connect(m_upButton, &QPushButton::clicked, this, &HandupView::onScrollUpBtnClicked);
    connect(m_downButton, &QPushButton::clicked, this, &HandupView::onScrollDownBtnClicked);
    connect(m_countButton, &QPushButton::clicked, this, &HandupView::resizeOnDropDownBtnClicked);
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &HandupView::OnScrollBarValueChanged);
    connect(bar, &QScrollBar::rangeChanged, this, &HandupView::OnScrollBarRangeChanged);
}

HandupView::~HandupView()
{
    // The rows go with the scroll area, after this object's own state.
    for (HandupItem *row : findChildren<HandupItem *>())
        disconnect(row, nullptr, this, nullptr);
    // Without this, a dying row at the head of the queue would start the next one in the middle of
    // the teardown.
    m_sequence->clear();
}

void HandupView::onUserHandup(const MultiSdk::UserInfo &user)
{
    // The pointer has left and the old rows are due to go: a new hand drops them now and begins a
    // fresh list, which the stopped timer can no longer clear.
    if (m_clearTimer.isActive()) {
        clearAll();
        m_clearTimer.stop();
    }
    if (m_items.contains(user.uid))
        return;
    auto *row = new HandupItem(user);
    // count() includes the stretch: with two rows it is 3, and the new row goes in at index 2, the
    // bottom.
    m_listLayout->insertWidget(m_listLayout->count() - 1, row);
    m_items.insert(user.uid, row);
    connect(row, &HandupItem::applyStartShow, this, &HandupView::onItemApplyAnimation);
    connect(row, &HandupItem::applyStartHide, this, &HandupView::onItemApplyAnimation);
    const uint uid = user.uid;
    // The handler only compares the row's address, as the object is already being destroyed. The
    // comparison matters when a user cleared from the list raises a hand again before the old row
    // is deleted: the uid then belongs to the new row and must stay.
    connect(row, &QObject::destroyed, this, [this, uid, row] {
        if (m_items.value(uid) == row)
            m_items.remove(uid);
        if (m_items.isEmpty()) {
            clearAll();
            close();
        }
    });
    resizeList();
}

// One row gives 38 - 6 = 32, three give 108 and six give 222; from seven on the height stays 222
// and the list scrolls. qMax covers zero rows, which would give -6. While expanded, the height is
// 564 for any count.
void HandupView::resizeList()
{
    const int n = m_items.size();
    int height;
    if (m_countButton->isChecked())
        height = kExpandedHeight;
    else
        height = n <= kVisibleRows ? qMax(0, n * kRowStep - 6) : kCollapsedHeight;
    resize(width(), height);
    m_countButton->setText(QString::number(n));
    m_countButton->setVisible(n >= kCountButtonFrom);
}

void HandupView::onItemApplyAnimation(HandupItem *item) { m_sequence->apply(item); }

void HandupView::OnUserMicStateChange(uint uid, bool set)
{
    // value() gives null for a user without a row, and the change is then dropped.
    if (HandupItem *row = m_items.value(uid))
        row->OnUserMicStateChange(set);
}

void HandupView::OnUserStageStateChange(uint uid, bool set)
{
    if (HandupItem *row = m_items.value(uid))
        row->OnUserStageStateChange(set);
}

void HandupView::clearAll()
{
    // The map is emptied before the rows die, so their destroyed handlers can tell an old row from
    // a new one under the same uid.
    const QMap<uint, HandupItem *> rows = m_items;
    m_items.clear();
    for (HandupItem *row : rows) {
        // Gone at once: a row still waiting to be shown must not join the sequence.
        row->hide();
        row->deleteLater();
    }
    // Also releases the hold that enterEvent() has set.
    m_sequence->clear();
}

void HandupView::OnScrollBarValueChanged(int) { updateScrollButtons(); }

void HandupView::OnScrollBarRangeChanged(int, int) { updateScrollButtons(); }

void HandupView::updateScrollButtons()
{
    const QScrollBar *bar = m_scrollArea->verticalScrollBar();
    // Tested first: a list that fits has its value at the maximum too, and would otherwise show
    // the up button.
    if (bar->minimum() == bar->maximum()) {
        m_upButton->hide();
        m_downButton->hide();
    } else if (bar->value() >= bar->maximum()) {
        m_downButton->hide();
        m_upButton->show();
    } else if (bar->value() <= bar->minimum()) {
        m_upButton->hide();
        m_downButton->show();
    } else {
        m_upButton->show();
        m_downButton->show();
    }
}

void HandupView::onScrollUpBtnClicked()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(qMax(bar->minimum(), bar->value() - kRowStep));
}

void HandupView::onScrollDownBtnClicked()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    // One click moves one row. Eight rows are 298 pixels high, so in a view of 222 the range is 0
    // to 76, which is two clicks.
    bar->setValue(qMin(bar->maximum(), bar->value() + kRowStep));
}

void HandupView::resizeOnDropDownBtnClicked()
{
    resize(width(), m_countButton->isChecked() ? kExpandedHeight : kCollapsedHeight);
}

void HandupView::closeEvent(QCloseEvent *event)
{
    // click() and not setChecked(): it also emits clicked, which brings the view back to its
    // collapsed height before the next opening.
    if (m_countButton->isChecked())
        m_countButton->click();
    QFrame::closeEvent(event);
}

void HandupView::enterEvent(QEvent *event)
{
    m_clearTimer.stop();
    m_sequence->setHoldHides(true);
    QFrame::enterEvent(event);
}

void HandupView::leaveEvent(QEvent *event)
{
    // The hold is not released here but in clearAll(), so a pointer that comes back within the
    // second finds the remaining rows still held.
    m_clearTimer.start(ClearDelayMs);
    QFrame::leaveEvent(event);
}

} // namespace KX
