#pragma once

#include <QWidget>

namespace KX {

// The round red badge with the number of unread chat messages; empty at 0, "99" from 100 on.
class ChatCountView : public QWidget
{
    Q_OBJECT
public:
    explicit ChatCountView(QWidget *parent = nullptr);

    void increaseCount();
    void clearCount();
    int count() const { return m_count; }
    // What the badge shows; empty while it shows nothing.
    QString countText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};

} // namespace KX
