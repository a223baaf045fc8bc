#pragma once

#include "customlineedit.h"
#include "puclickewidget.h"

#include <QFrame>
#include <QPointer>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QSpacerItem;

namespace KX {

// The strip under a paged view: previous and next, the current page of the total, and the
// teacher's switch that makes the others follow. Its owner gives it the pages; it reports the
// page the user asks for and leaves its own current page to the owner.
class PageToolbarView : public QFrame
{
    Q_OBJECT
public:
    explicit PageToolbarView(QWidget *parent = nullptr);

    // False when nothing changed.
    bool setTotalPage(int total);
    // Counted from 1; a page outside 1 ... total, or the current one, is refused.
    bool setCurrentPage(int page);
    void setSyncSlideBtnVisible(bool show);
    void setSyncSlideState(bool on);

    int totalPage() const { return m_totalPage; }
    int currentPage() const { return m_currentPage; }
    bool syncSlideState() const { return m_syncOn; }
    QPushButton *previousButton() const { return m_prevButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    CustomLineEdit *pageEdit() const { return m_pageEdit; }
    QLabel *pageLabel() const { return m_totalLabel; }
    PUClickeWidget *syncSlideButton() const { return m_syncSlide.data(); }
    PUClickeWidget *syncSlideIcon() const { return m_syncIcon.data(); }
    QGraphicsOpacityEffect *opacityEffect() const { return m_opacity; }
    QPropertyAnimation *fadeIn() const { return m_fadeIn; }
    QPropertyAnimation *fadeOut() const { return m_fadeOut; }

signals:
    void currentPageChanged(int page);
    // 0 sync on, 1 sync off.
    void sigSyncSlideChanged(int syncType);

public slots:
    void OnPreClicked();
    void OnNextClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void onReturnPressed();
    void onSyncSlideClicked();
    void showSyncIcon(bool on);
    static bool localIsTeacher();

    int m_totalPage = 0;
    int m_currentPage = 0;
    bool m_syncOn = true;
    QPushButton *m_prevButton;
    QPushButton *m_nextButton;
    CustomLineEdit *m_pageEdit;
    QLabel *m_totalLabel;
    QPointer<PUClickeWidget> m_syncSlide;
    QPointer<PUClickeWidget> m_syncIcon;
    QLabel *m_syncLabel;
    QSpacerItem *m_spacer;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fadeIn;
    QPropertyAnimation *m_fadeOut;
};

} // namespace KX
