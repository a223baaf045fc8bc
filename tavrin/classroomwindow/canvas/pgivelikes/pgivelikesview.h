#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class PGiveLikesTipAnimationSequence;
class PGiveLikesTipWidget;
class QVBoxLayout;

// A column of likes tips over the bottom bar; the newest at the bottom, one animating at a time.
class PGiveLikesView : public QWidget
{
    Q_OBJECT
public:
    explicit PGiveLikesView(QWidget *parent = nullptr);

    // Queues a tip for the praised user.
    void onUserPraised(uint uid);
    // The view's bottom-right corner keeps to this point (in the parent's coordinates).
    void moveToAnchor(const QPoint &point);
    // Drops every tip at once.
    void clearAll();

    QList<PGiveLikesTipWidget *> tips() const;
    PGiveLikesTipAnimationSequence *sequence() const { return m_sequence; }

public slots:
    void onItemApplyAnimation(PGiveLikesTipWidget *tip);

private:
    void updateHeight();

    PGiveLikesTipAnimationSequence *m_sequence;
    QVBoxLayout *m_layout;
    QList<QPointer<PGiveLikesTipWidget>> m_tips;
    QPoint m_anchor;
    bool m_anchored = false;
};
