#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>

#include "pgivelikestipanimationsequence.h"

class PGiveLikesTipWidget;
class QScrollArea;
class QVBoxLayout;

// The column of likes toasts: the newest on top, one animating at a time; its bottom edge
// stays 10 above the anchor as it grows and shrinks.
class PGiveLikesView : public QFrame
{
    Q_OBJECT
public:
    explicit PGiveLikesView(QWidget *parent = nullptr);
    ~PGiveLikesView() override;

    // Adds a toast for the praised user.
    void onUserPraised(int uid);
    void moveToAnchor(QPoint anchor);

    QList<PGiveLikesTipWidget *> tips() const { return m_tips; }
    PGiveLikesTipAnimationSequence *sequence() const { return m_sequence.data(); }

public slots:
    void clearAll();
    void onItemApplyAnimation(PGiveLikesTipWidget *item);

private:
    void removeTip(const PGiveLikesTipWidget *tip);
    void layoutView();

    QPointer<PGiveLikesTipAnimationSequence> m_sequence;
    // Live toasts in the order they came; compared by address only once they die.
    QList<PGiveLikesTipWidget *> m_tips;
    QVBoxLayout *m_listLayout;
    QPoint m_anchor;
};
