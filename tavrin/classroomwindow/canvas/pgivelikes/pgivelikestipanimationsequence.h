#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class PGiveLikesTipWidget;

// Lets one likes tip animate at a time: a tip that wants to show or hide waits until the
// animations asked for before it have run.
class PGiveLikesTipAnimationSequence : public QObject
{
    Q_OBJECT
public:
    explicit PGiveLikesTipAnimationSequence(QObject *parent = nullptr);

    void addItem(PGiveLikesTipWidget *tip);
    // Forgets every tip; their later ends never reach the queue.
    void clear();

    int count() const { return m_queue.size(); }
    PGiveLikesTipWidget *head() const;

public slots:
    void onItemPlayFinished(PGiveLikesTipWidget *item);

private slots:
    void removeItem(QObject *tip);

private:
    void playNext();

    struct Entry
    {
        const QObject *key; // compared only: a tip in its destructor is no longer one
        QPointer<PGiveLikesTipWidget> tip;
    };
    QList<Entry> m_queue;
    QSet<const QObject *> m_items;
};
