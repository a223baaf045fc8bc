#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace KX {

// The board's page bar: previous and next, the current page of the total, and the teacher's
// switch that makes the students follow the board position.
class PageToolbarView : public QWidget
{
    Q_OBJECT
public:
    explicit PageToolbarView(QWidget *parent = nullptr);

    // False when nothing changed.
    bool setTotalPage(int total);
    // Counted from 1; a page outside 1 ... total is refused. Does not emit currentPageChanged.
    bool setCurrentPage(int page);
    void setSyncSlideState(bool on);
    void setSyncSlideBtnVisible(bool visible);

    int totalPage() const { return m_total; }
    int currentPage() const { return m_current; }
    bool syncSlideState() const { return m_syncOn; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *syncSlideButton() const { return m_sync; }
    QLabel *pageLabel() const { return m_label; }
    QLineEdit *pageEdit() const { return m_edit; }

signals:
    void currentPageChanged(int page);
    void sigSyncSlideChanged(int state);

private:
    void refresh();
    void showSyncSlideState(bool on);
    void onPageEdited();

    int m_total = 1;
    int m_current = 1;
    bool m_syncOn = false;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_sync;
    QLabel *m_label;
    QLineEdit *m_edit;
};

} // namespace KX
