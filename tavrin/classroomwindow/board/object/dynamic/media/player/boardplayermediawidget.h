/*
 * Declares the overlay as a graphics item whose contents can be rebuilt in place. A caller picks a
 * set of widgets with showControls or showViewerUi, then feeds it state through the overridden
 * setters, and listens to the signals. Setters called before a build find no widgets to change.
 */
#pragma once

#include "boardmediawidget.h"

#include <QDateTime>

class QFrame;
class QPushButton;

namespace KX {

// The overlay of the player window: the creator's controls, or the viewer's bare variant.
class BoardPlayerMediaWidget : public BoardMediaWidget
{
    Q_OBJECT
public:
    explicit BoardPlayerMediaWidget(QGraphicsItem *parent = nullptr);

    // Builds without connecting anything; showControls adds the connections and fills in the time
    // and the slider.
    void buildUi(bool controls);
    void connectControls();
    void showControls();
    void showViewerUi();

    void setPlayPosition(int seconds) override { applyPlayPosition(seconds); }
    void setDuration(int seconds) override { applyDuration(seconds); }
    // Looping changes nothing in the overlay.
    void setLoop(bool) override {}
    void setPlaying(bool playing) override;
    void setName(const QString &name) override;
    void setFinished(bool finished) override;
    void setMaximizedLook(bool maximized);
    void hideUnlessReplaying();

    // Only the creator's set has a close button, so it serves as the mark of that set.
    bool hasControls() const { return m_closeButton != nullptr; }
    bool isReplayShown() const;
    QDateTime builtAt() const { return m_builtAt; }
    // Lets a caller with its own clock say when the controls were built.
    void setBuiltAt(const QDateTime &when) { m_builtAt = when; }
    // These pointers are null before a build or when the current set lacks the widget. The next
    // buildUi replaces them, so do not keep them.
    QFrame *frame() const { return m_frame; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QFrame *replayFrame() const { return m_replayFrame; }
    QFrame *finishFrame() const { return m_finishFrame; }
    QFrame *bottomFrame() const { return m_bottomFrame; }
    QPushButton *playButton() const { return m_playButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *replayButton() const { return m_replayButton; }
    QPushButton *enterMaxButton() const { return m_enterMaxButton; }
    QPushButton *leaveMaxButton() const { return m_leaveMaxButton; }

signals:
    // The play and pause signals, which this class emits too, come from the base class.
    void closeButtonClicked();
    void replyButtonClicked();
    void enterMaxButtonClicked();
    void leaveMaxButtonClicked();

protected:
    void updateTimeLabel() override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;

private slots:
    void onTimeSliderMoved() { timeSliderMoved(); }
    void onTimeSliderReleased() { timeSliderReleased(); }

private:
    void layoutFor(const QSizeF &size);
    bool isMaximizedLook() const;

    // Owned by the widget tree under m_frame, not by these pointers.
    QFrame *m_frame = nullptr;
    QFrame *m_topFrame = nullptr;
    QFrame *m_bottomFrame = nullptr;
    QFrame *m_replayFrame = nullptr;
    QFrame *m_finishFrame = nullptr;
    QLabel *m_finishLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_replayLabel = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_replayButton = nullptr;
    QPushButton *m_enterMaxButton = nullptr;
    QPushButton *m_leaveMaxButton = nullptr;
    // Renewed by every build; a click within 500 ms of it does not pause.
    QDateTime m_builtAt;
};

} // namespace KX
