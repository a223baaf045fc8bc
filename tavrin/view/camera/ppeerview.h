#pragma once

#include <QColor>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class PPeerVideoView;
class PUser;

// A participant's fixed cell in a peer list. It owns the tile, paints a lock where the tile is
// not, and forwards the mouse to the tile while the tile sits inside it.
class PPeerView : public QWidget
{
    Q_OBJECT
public:
    explicit PPeerView(QWidget *parent = nullptr);
    ~PPeerView() override;

    uint32_t getUid() const;
    QSharedPointer<PUser> getUser() const;
    void setUser(QSharedPointer<PUser> user);
    void setOperatorEnable(bool on);
    void setFocusTeacher(bool on);
    void setBigEnabled(bool on);
    void setBackgroundColor(const QColor &color);
    void setHighlightColor(const QColor &color);
    QColor highlightColor() const { return m_highlightColor; }
    void reset();

    PPeerVideoView *videoView() const;
    bool isTileOver() const { return m_tileOver; }
    void setTileOver(bool on);
    // Whether the floating tile meets the list vertically, after each of its moves.
    void updateTileOver();
    void emitBigViewCreated(bool isLocal);
    QTimer *enterTimer() { return &m_enterTimer; }

signals:
    void sigLeaved(uint32_t uid);
    void sigBigViewCreated(QPointer<PPeerVideoView> view, bool isLocal);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void onEnterTimerout();

private:
    QTimer m_enterTimer;
    QPointer<PPeerVideoView> m_videoView;
    QSize m_aspect{16, 9};
    bool m_tileOver = false;
    QColor m_highlightColor;
};
