/*
 * Builds a strip for paging through a document and fades it in under the mouse and out again when
 * the mouse leaves. The buttons change the current page themselves and then report it, while a
 * typed number is only reported and becomes current when the owner calls back. The total has to be
 * set before a page, since pages beyond the total are refused. The sync switch keeps its own
 * state, shows only for a teacher, and decides which of two fixed sizes the strip takes.
 */
#include "pagetoolbarview.h"

#include "boardglobaldata.h"
#include "customlineedit.h"
#include "klocale.h"
#include "pclientmanager.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpacerItem>

namespace KX {

namespace {
constexpr qreal kRestOpacity = 0.2;
const QSize kNarrow(188, 30);
// The extra 102 over the narrow size are the sync switch (82) and the spacer before it (20), so
// these numbers have to change together.
const QSize kWide(290, 30);

QString switchImage(bool on)
{
    return PUEngine::getSkinPath(on ? QStringLiteral("://style/svg/Common/switch_on.svg")
                                    : QStringLiteral("://style/svg/Common/switch_off.svg"));
}
} // namespace

PageToolbarView::PageToolbarView(QWidget *parent)
    : QFrame(parent), m_prevButton(new QPushButton(this)), m_nextButton(new QPushButton(this)),
      m_pageEdit(new CustomLineEdit(this)), m_totalLabel(new QLabel(this)), m_syncSlide(new PUClickeWidget(this)),
      m_syncLabel(nullptr), m_spacer(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Minimum)),
      m_opacity(new QGraphicsOpacityEffect(this)), m_fadeIn(new QPropertyAnimation(m_opacity, "opacity", this)),
      m_fadeOut(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setObjectName(QStringLiteral("MainBoardToolbarView"));
    setCursor(Qt::ArrowCursor);
    m_prevButton->setObjectName(QStringLiteral("PrevPageButton"));
    m_nextButton->setObjectName(QStringLiteral("NextPageButton"));
    for (QPushButton *button : {m_prevButton, m_nextButton}) {
        button->setFixedSize(20, 20);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_pageEdit->setObjectName(QStringLiteral("CurrentPageEdit"));
    m_pageEdit->setFixedSize(30, 22);
    m_pageEdit->setAlignment(Qt::AlignCenter);
    m_totalLabel->setObjectName(QStringLiteral("TotalPageLabel"));
    m_totalLabel->setFixedHeight(24);
    m_totalLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_totalLabel->setText(QStringLiteral("/%1").arg(m_totalPage));

    m_syncSlide->setObjectName(QStringLiteral("SyncSlideBtn"));
    m_syncSlide->setFixedSize(82, 24);
    m_syncSlide->setCursor(Qt::PointingHandCursor);
    m_syncSlide->setMouseTracking(true);
    m_syncSlide->setStyleSheetPainted(true);
    m_syncIcon = new PUClickeWidget(m_syncSlide);
    m_syncIcon->setFixedSize(20, 20);
    // The icon covers part of the switch; letting the mouse through makes a press on it reach
    // m_syncSlide, whose click signal is the connected one.
    m_syncIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_syncIcon->setStyleSheetPainted(false);
    m_syncLabel = new QLabel(m_syncSlide);
    m_syncLabel->setObjectName(QStringLiteral("labelSynSlide"));
    m_syncLabel->setFixedSize(56, 24);
    m_syncLabel->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SYNC_SLIDE")));
    auto *syncLayout = new QHBoxLayout(m_syncSlide);
    syncLayout->setSpacing(4);
    syncLayout->setContentsMargins(0, 0, 0, 0);
    syncLayout->addWidget(m_syncIcon);
    syncLayout->addWidget(m_syncLabel);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_prevButton);
    layout->addSpacing(20);
    layout->addWidget(m_pageEdit);
    layout->addSpacing(6);
    layout->addWidget(m_totalLabel);
    layout->addSpacing(20);
    layout->addWidget(m_nextButton);
    // The spacer has no parent; from here on the layout owns it, and the member is kept only to
    // change its width.
    layout->addSpacerItem(m_spacer);
    layout->addWidget(m_syncSlide);
    layout->addStretch();

    // A refused step stays silent: on page 1 the target is 0, setCurrentPage returns false and no
    // signal goes out. After an accepted step m_currentPage already holds the new page.
    connect(m_prevButton, &QPushButton::clicked, this, [this] {
        if (setCurrentPage(m_currentPage - 1))
            emit currentPageChanged(m_currentPage);
    });
    connect(m_nextButton, &QPushButton::clicked, this, [this] {
        if (setCurrentPage(m_currentPage + 1))
            emit currentPageChanged(m_currentPage);
    });
    connect(m_pageEdit, &QLineEdit::returnPressed, this, &PageToolbarView::onReturnPressed);
    connect(m_syncSlide.data(), &PUClickeWidget::sigClicked, this, &PageToolbarView::onSyncSlideClicked);

    m_opacity->setOpacity(kRestOpacity);
    m_opacity->setEnabled(true);
    // The widget takes over the effect. Both animations drive its opacity property, which fades
    // the strip together with its children.
    setGraphicsEffect(m_opacity);
    m_fadeIn->setDuration(150);
    m_fadeIn->setEndValue(1.0);
    m_fadeIn->setEasingCurve(QEasingCurve::OutQuad);
    m_fadeOut->setDuration(3000);
    m_fadeOut->setEndValue(kRestOpacity);
    m_fadeOut->setEasingCurve(QEasingCurve::OutQuad);

    if (localIsTeacher())
        showSyncIcon(true);
    // Starts without the switch, at the narrow size, until setSyncSlideBtnVisible is called.
    m_spacer->changeSize(0, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_syncSlide->hide();
    PUEngine::setFixedSize(this, kNarrow);
}

// The id -1 stands for the local user.
bool PageToolbarView::localIsTeacher() { return BoardGlobalData::getInstance()->isTeacher(-1); }

// The current page and the enabled state of the buttons are left alone; they follow at the next
// accepted setCurrentPage.
bool PageToolbarView::setTotalPage(int total)
{
    if (total == m_totalPage)
        return false;
    m_totalPage = total;
    m_totalLabel->setText(QStringLiteral("/%1").arg(total));
    const QValidator *old = m_pageEdit->validator();
    // The edit does not own its validator, so the old one is deleted by hand, and only after the
    // new one has replaced it.
    m_pageEdit->setValidator(new QIntValidator(1, total, m_pageEdit));
    delete old;
    return true;
}

// Emits nothing, so an owner can call it while handling a scroll without starting a loop. With a
// total of 50, page 50 disables the next button, and 0 or 51 leaves everything as it was.
bool PageToolbarView::setCurrentPage(int page)
{
    LOG_DEBUG(QStringLiteral("setCurrentPage: page: %1 totalPage:%2").arg(page).arg(m_totalPage));
    if (page < 1 || page > m_totalPage || page == m_currentPage)
        return false;
    m_currentPage = page;
    m_prevButton->setEnabled(page != 1);
    m_nextButton->setEnabled(page != m_totalPage);
    m_pageEdit->setText(QString::number(page));
    return true;
}

void PageToolbarView::OnPreClicked() { m_prevButton->click(); }

void PageToolbarView::OnNextClicked() { m_nextButton->click(); }

void PageToolbarView::onReturnPressed()
{
    // Only a page of the document counts: before a total, or for text that is not one, the
    // owner hears nothing.
    bool ok = false;
    // The validator limits what can be typed, but before the first total there is none, so the
    // text is checked again here. The focus leaves the edit even when the number is then refused.
    const int page = m_pageEdit->text().toInt(&ok);
    if (parentWidget())
        parentWidget()->setFocus();
    if (!ok || page < 1 || page > m_totalPage)
        return;
    emit currentPageChanged(page);
}

void PageToolbarView::onSyncSlideClicked()
{
    // The new state is stored first because the icon, the signal and the reported event are
    // derived from it.
    m_syncOn = !m_syncOn;
    if (localIsTeacher())
        showSyncIcon(m_syncOn);
    emit sigSyncSlideChanged(m_syncOn ? 0 : 1);
    WYXHttp::EventData event;
    event.event_id = m_syncOn ? 10053 : 10054;
    PClientManager::getInstance()->reportEvent(event);
}

void PageToolbarView::showSyncIcon(bool on)
{
    if (m_syncIcon)
        m_syncIcon->setImage(switchImage(on));
}

void PageToolbarView::setSyncSlideBtnVisible(bool show)
{
    const bool visible = show && localIsTeacher();
    // The spacer shrinks to nothing along with the hidden switch, which keeps the remaining
    // controls centred.
    m_spacer->changeSize(visible ? 20 : 0, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (m_syncSlide)
        m_syncSlide->setVisible(visible);
    PUEngine::setFixedSize(this, visible ? kWide : kNarrow);
    // A layout does not notice changeSize on a spacer by itself; without this the old width would
    // stay in use.
    if (layout())
        layout()->invalidate();
}

// Unlike a click, this neither emits the signal nor reports an event, so a state applied from
// outside is not echoed.
void PageToolbarView::setSyncSlideState(bool on)
{
    if (!localIsTeacher())
        return;
    m_syncOn = on;
    showSyncIcon(on);
}

void PageToolbarView::enterEvent(QEvent *event)
{
    // The two fades drive the same property, so the running one is stopped first. Starting from
    // the present opacity avoids a jump: coming back at 0.6 fades on from 0.6 to 1.
    m_fadeOut->stop();
    m_fadeIn->setStartValue(m_opacity->opacity());
    m_fadeIn->start();
    QFrame::enterEvent(event);
}

void PageToolbarView::leaveEvent(QEvent *event)
{
    if (parentWidget())
        parentWidget()->setFocus();
    m_fadeIn->stop();
    m_fadeOut->setStartValue(m_opacity->opacity());
    m_fadeOut->start();
    // A number typed but not confirmed is dropped.
    m_pageEdit->setText(QString::number(m_currentPage));
    QFrame::leaveEvent(event);
}

} // namespace KX
