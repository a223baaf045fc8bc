/*
 * Keeps a page bar's number field, total label and arrow buttons in step with two stored numbers,
 * the current page and the total. Changes pass through setTotalPage() or setCurrentPage(), which
 * store the value and let refresh() redraw the bar from it. currentPageChanged is emitted only for
 * a page the user picked by button or by typing, so code that sets the page gets no echo. The sync
 * switch has its own state and signal, and only a local teacher can be shown it.
 */
#include "pagetoolbarview.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVariant>

#include "boardglobaldata.h"
#include "wyxlog.h"

namespace KX {

PageToolbarView::PageToolbarView(QWidget *parent)
    : QWidget(parent), m_previous(new QPushButton(this)), m_next(new QPushButton(this)), m_sync(new QPushButton(this)),
      m_label(new QLabel(this)), m_edit(new QLineEdit(this))
{
    setObjectName("PageToolbarView");
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_previous->setObjectName("PagePreviousButton");
    m_next->setObjectName("PageNextButton");
    m_sync->setObjectName("PageSyncSlideButton");
    m_label->setObjectName("PageLabel");
    m_edit->setObjectName("PageEdit");
    m_edit->setFixedWidth(40);
    m_edit->setAlignment(Qt::AlignCenter);
    // The total is still 1 here, so the field accepts only page 1 until setTotalPage() widens the
    // range.
    m_edit->setValidator(new QIntValidator(1, m_total, m_edit));
    m_previous->setText(QStringLiteral("<"));
    m_next->setText(QStringLiteral(">"));
    for (QPushButton *button : {m_previous, m_next, m_sync}) {
        button->setFixedSize(28, 28);
        button->setCursor(Qt::PointingHandCursor);
        // A click on a button leaves the focus in the field and so does not end an edit: with 5
        // typed but not entered on page 2, next goes to page 3 and refresh() overwrites the 5.
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_sync->setCheckable(true);
    m_sync->setVisible(false);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(30);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);
    layout->addWidget(m_previous);
    layout->addWidget(m_edit);
    layout->addWidget(m_label);
    layout->addWidget(m_next);
    layout->addWidget(m_sync);

    connect(m_previous, &QPushButton::clicked, this, [this] {
        if (m_current > 1) {
            setCurrentPage(m_current - 1);
            emit currentPageChanged(m_current);
        }
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_current < m_total) {
            setCurrentPage(m_current + 1);
            emit currentPageChanged(m_current);
        }
    });
    connect(m_sync, &QPushButton::clicked, this, [this](bool checked) {
        setSyncSlideState(checked);
        emit sigSyncSlideChanged(checked ? 1 : 0);
    });
    connect(m_edit, &QLineEdit::editingFinished, this, &PageToolbarView::onPageEdited);
    // Called directly because setSyncSlideState() returns early for a student, which would leave
    // the switch without its text and style property.
    showSyncSlideState(false);
    refresh();
    adjustSize();
}

bool PageToolbarView::setTotalPage(int total)
{
    // Zero and negative totals count as 1, so there is a valid current page even for an empty
    // board.
    total = qMax(1, total);
    if (total == m_total)
        return false;
    m_total = total;
    if (auto *validator = qobject_cast<QIntValidator *>(const_cast<QValidator *>(m_edit->validator())))
        validator->setRange(1, m_total);
    // On page 5 of 8, a new total of 3 moves the bar to page 3. No signal tells of it;
    // currentPage() does.
    if (m_current > m_total)
        m_current = m_total;
    refresh();
    return true;
}

bool PageToolbarView::setCurrentPage(int page)
{
    LOG_INFO(QStringLiteral("setCurrentPage: page: %1").arg(page));
    if (page <= 0 || page > m_total || page == m_current)
        return false;
    m_current = page;
    refresh();
    return true;
}

void PageToolbarView::onPageEdited()
{
    bool ok = false;
    const int page = m_edit->text().toInt(&ok);
    // Empty or out-of-range input is dropped, and refresh() puts the current number back in the
    // field.
    if (!ok || page < 1 || page > m_total) {
        refresh();
        return;
    }
    // The page already shown is picked again: its top is where the user wants to be.
    setCurrentPage(page);
    emit currentPageChanged(page);
}

namespace {
// Only a teacher leads the others' pages; the room's identity of the local user decides.
bool LocalUserIsTeacher() { return BoardGlobalData::getInstance()->isTeacher(-1); }
} // namespace

void PageToolbarView::setSyncSlideState(bool on)
{
    if (!LocalUserIsTeacher())
        return;
    showSyncSlideState(on);
}

void PageToolbarView::showSyncSlideState(bool on)
{
    m_syncOn = on;
    m_sync->setChecked(on);
    // The style sheet picks the icon by this property.
    m_sync->setProperty("synced", on);
    m_sync->setText(on ? QStringLiteral("\u21c5") : QStringLiteral("\u2195"));
    // Qt does not look at property selectors again when a property changes; taking the style off
    // and putting it back makes it do so.
    m_sync->style()->unpolish(m_sync);
    m_sync->style()->polish(m_sync);
}

void PageToolbarView::setSyncSlideBtnVisible(bool visible)
{
    m_sync->setVisible(visible && LocalUserIsTeacher());
    adjustSize();
}

void PageToolbarView::refresh()
{
    m_edit->setText(QString::number(m_current));
    m_label->setText(QString("/%1").arg(m_total));
    m_previous->setEnabled(m_current > 1);
    m_next->setEnabled(m_current < m_total);
}

} // namespace KX
