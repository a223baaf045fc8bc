/*
 * Declares the list widget and what it keeps: the rows by user, the layout that shows them, the
 * timer that empties the list and the sequence that plays the animations. Hands come in through
 * onUserHandup(), and mic and stage changes reach a row by its uid. The other slots answer the
 * view's own rows, timer, buttons and scroll bar.
 */
#pragma once

#include "izoneframe.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QTimer>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace KX {

class HandupItem;
class HandupItemAnimationsSequence;

// The teacher's list of raised hands beside the board, newest at the bottom.
class HandupView : public QFrame
{
    Q_OBJECT
public:
    static constexpr int ClearDelayMs = 1000;

    explicit HandupView(QWidget *parent);
    ~HandupView() override;

    void onUserHandup(const MultiSdk::UserInfo &user);
    // Null when the user has no row.
    HandupItem *item(uint uid) const { return m_items.value(uid); }
    int count() const { return m_items.size(); }
    QTimer *clearTimer() { return &m_clearTimer; }
    HandupItemAnimationsSequence *sequence() const { return m_sequence; }

public slots:
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void clearAll();
    void onItemApplyAnimation(HandupItem *item);
    void OnScrollBarValueChanged(int value);
    void OnScrollBarRangeChanged(int min, int max);
    void onScrollUpBtnClicked();
    void onScrollDownBtnClicked();
    void resizeOnDropDownBtnClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void resizeList();
    void updateScrollButtons();

    // At most one row per uid. The rows belong to their parent widget, not to the map, and the map
    // is sorted by uid, while the order on screen is the layout's.
    QMap<uint, HandupItem *> m_items;
    QScrollArea *m_scrollArea;
    QVBoxLayout *m_listLayout;
    QPushButton *m_countButton;
    QPushButton *m_upButton;
    QPushButton *m_downButton;
    // While active it also marks the present rows as due to go, which onUserHandup() checks.
    QTimer m_clearTimer;
    HandupItemAnimationsSequence *m_sequence;
};

} // namespace KX
