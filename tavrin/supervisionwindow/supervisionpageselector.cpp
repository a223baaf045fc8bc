/*
 * Shows the page position and turns button clicks into page requests. It keeps its own zero-based
 * page and total: a click moves the page, redraws, then emits nextPage or previousPage, which
 * carry no index. The manager's pageMateUpdated overwrites both numbers, and pageCountIncreased
 * changes the total alone. Whoever receives the click signals must therefore move by exactly one
 * page too, or the number and the courses drift apart.
 */
#include "supervisionpageselector.h"

#include "supervisioncoursemanager.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace KX {
namespace {
// Starts disabled; refresh enables a button once there is a page to go to in its direction.
QPushButton *pageButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(false);
    return button;
}
} // namespace

SupervisionPageSelector::SupervisionPageSelector(KX::SupervisionCourseManager *manager, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("SupervisionPageSelector"));
    m_prev = pageButton(QStringLiteral("SupervisionPageSelector_prev"), this);
    m_next = pageButton(QStringLiteral("SupervisionPageSelector_next"), this);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("SupervisionPageSelector_number"));
    m_number->setTextFormat(Qt::RichText);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setMinimumWidth(88);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_prev);
    layout->addWidget(m_number);
    layout->addWidget(m_next);
    connect(m_prev, &QPushButton::clicked, this, &SupervisionPageSelector::onPrevBtnClicked);
    connect(m_next, &QPushButton::clicked, this, &SupervisionPageSelector::onNextBtnClicked);
    // The courses are for other listeners; only the index and total matter here.
    connect(manager, &SupervisionCourseManager::pageMateUpdated, this,
            [this](int currentPage, int totalPage, QList<WYXHttp::MonitorCourseInfo>) {
                updatePageSelector(currentPage, totalPage);
            });
    // New pages are added behind the shown one, so the current page stays as it is.
    connect(manager, &SupervisionCourseManager::pageCountIncreased, this,
            [this](int total) { updatePageSelector(m_currentPage, total); });
    // The text is set first so that adjustSize measures the label with its content.
    refresh();
    adjustSize();
}

// The user sees pages counted from 1: page 0 of 3 reads "1/ 3" with only next enabled, and page 2
// reads "3/ 3" with only previous enabled. Without pages it reads "0/ 0" and both buttons are off.
void SupervisionPageSelector::refresh()
{
    const int shown = m_totalPages <= 0 ? m_currentPage : m_currentPage + 1;
    m_number->setText(QStringLiteral("<font color=\"white\">%1</font><font color=\"#999999\">/ %2</font>")
                          .arg(shown)
                          .arg(m_totalPages));
    m_next->setEnabled(m_currentPage < m_totalPages - 1);
    m_prev->setEnabled(m_currentPage > 0);
}

void SupervisionPageSelector::onNextBtnClicked()
{
    ++m_currentPage;
    if (m_currentPage >= m_totalPages)
        LOG_INFO(QStringLiteral("SupervisionPageSelector: error on onNextBtnClicked"));
    refresh();
    emit nextPage();
}

void SupervisionPageSelector::onPrevBtnClicked()
{
    --m_currentPage;
    if (m_currentPage < 0)
        LOG_INFO(QStringLiteral("SupervisionPageSelector: error on onPrevBtnClicked"));
    refresh();
    emit previousPage();
}

void SupervisionPageSelector::updatePageSelector(int currentPage, int totalPage)
{
    m_currentPage = currentPage;
    m_totalPages = totalPage;
    if (totalPage < currentPage)
        LOG_INFO(QStringLiteral("updatePageSelector: error page"));
    refresh();
}

} // namespace KX
