/*
 * Declares the thumbnail card of a video medium. It has no time line, so the overrides for
 * position, duration, loop and finished state are empty; the name appears as a tooltip.
 */
#pragma once

#include "boardmediawidget.h"

class QFrame;
class QPushButton;

namespace KX {

// The video thumbnail with its play button; the player window takes over while it plays.
class BoardVideoMediaWidget : public BoardMediaWidget
{
    Q_OBJECT
public:
    explicit BoardVideoMediaWidget(QGraphicsItem *parent = nullptr);

    void setThumbnail(const QString &path);
    void setPlayPosition(int) override {}
    void setDuration(int) override {}
    void setLoop(bool) override {}
    void setPlaying(bool playing) override;
    void setName(const QString &name) override { setToolTip(name); }
    void setFinished(bool) override {}

    QLabel *thumbnail() const { return m_thumbnail; }
    QPushButton *playButton() const { return m_playButton; }

protected:
    void updateTimeLabel() override {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Parent of the label and the button; setWidget() makes the proxy its owner.
    QFrame *m_frame = nullptr;
    QLabel *m_thumbnail = nullptr;
    QPushButton *m_playButton = nullptr;
};

} // namespace KX
