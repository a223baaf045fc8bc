/*
 * A frame that tracks the shown page from the course manager's signals and its own clicks, and
 * reports the clicks through previousPage and nextPage.
 */
#pragma once

#include "wyxhttpcourse.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace KX {

class SupervisionCourseManager;

// Previous and next buttons around "current/ total".
class SupervisionPageSelector : public QFrame
{
    Q_OBJECT
public:
    // The manager is only connected to, not stored.
    SupervisionPageSelector(KX::SupervisionCourseManager *manager, QWidget *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    QLabel *numberLabel() const { return m_number; }
    QPushButton *previousButton() const { return m_prev; }
    QPushButton *nextButton() const { return m_next; }

signals:
    void previousPage();
    void nextPage();

private slots:
    void onPrevBtnClicked();
    void onNextBtnClicked();
    void updatePageSelector(int currentPage, int totalPage);

private:
    // Must run after each change of the two numbers below, since label and buttons are derived
    // from them.
    void refresh();

    int m_totalPages = 0;
    // Zero-based, unlike the number displayed.
    int m_currentPage = 0;
    QLabel *m_number = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
};

} // namespace KX
