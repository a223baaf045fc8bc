#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace KX {

struct BaseCmd;
class BoardEventHandler;
class BoardScene;
class PenEvent;

// A page-local position: the page (from 0) and the point within it.
struct BoardPosition
{
    int page = 0;
    QPointF point;
};

// The QGraphicsView base of every board: it owns the scene, picks the tool's cursor, decides
// whether input reaches the scene, turns tablet input into mouse input and is the one entry point
// through which the holders reach the board. Page geometry is the subclasses'.
class BoardView : public QGraphicsView
{
    Q_OBJECT
public:
    BoardView(bool transparentWhenIdle, const QColor &background, QWidget *parent = nullptr);
    ~BoardView() override;

    virtual double aspectRatio() const { return m_aspectRatio; }
    virtual void setOperable(bool on);
    virtual void setPenOperable(bool on);
    // The view manager sends graph events only to ready views.
    virtual bool isReady() const { return true; }
    virtual QPointF toScenePos(const BoardPosition &position) const = 0;
    // Page -1 finds the page from the point.
    virtual BoardPosition fromScenePos(const QPointF &scenePoint, int page = -1) const = 0;
    virtual bool isMouseTransparentWhenIdle() const { return true; }

    void setBoardId(qint16 id);
    qint16 boardId() const { return m_boardId; }
    BoardScene *boardScene() const { return m_scene; }
    BoardEventHandler *eventHandler() const { return m_handler; }
    int action() const;
    // The current course's board colour.
    static QColor backgroundColor();

    void setAction(int action);
    void setExtraScrollEnabled(bool on);
    // The two scroll flags: the board scrolls while the user may operate it, and pages by the
    // wheel while the free scroll is on.
    bool isScrollable() const { return m_operable; }
    bool isPageable() const { return m_extraScroll; }
    bool isOperable() const { return m_operable; }
    bool isPenOperable() const { return m_penOperable; }
    bool isTransparentWhenIdle() const { return m_transparentWhenIdle; }

    int pageCount() const { return m_pageCount; }
    // Stores both (16/9 for an aspect of about 0) and fits the scene's layers.
    void fitScene(int pageCount, double aspectRatio);
    // The scene becomes the size; a board of stacked pages keeps its scene over all of them.
    void adjustSize(const QSize &size);

    int scrollPosition() const;
    int horizontalScrollPosition() const;
    QPoint scrollOffset() const;
    // The part of the scene that is shown.
    QRect visibleSceneRect() const;
    void setScrollPosition(int position);
    void setHorizontalScrollPosition(int position);
    void setScrollBarsEnabled(bool on);

    // -1 without a scene; 0 for an address, else the upload id of the new picture.
    int insertPicture(const QString &pathOrUrl);
    void insertMedia(int kind, const QString &url, const QString &name);
    void notifyUploadFinished(int uploadId, const QString &url);
    void dispatchPenEvent(const PenEvent &event);

    // A board object record of the room: operation 1 deletes the room keys of all the board's
    // objects, 2 removes the object of the id or key, 3 applies the record.
    void handleSyncEvent(int operation, int objectId, const std::shared_ptr<BaseCmd> &cmd);
    // Graph events the view manager routes to the board's event handler.
    virtual void handleGraphEvent(const QByteArray &record);
    virtual void handleGraphEvents(const QList<QByteArray> &records);
    void requestUndo(bool undo);
    bool canUndo() const;
    bool canRedo() const;
    int loadDataFromFile(const QString &path, bool sync);
    int saveDataToFile(const QString &path);

    void DoReplayPause(bool pause);
    void SetSpeed(float speed);
    void hideMouseIndicator();
    void OnBringToBackground();
    void OnBringToForeground();
    void setSceneOption(bool backgroundRelease);

public slots:
    void activate();

signals:
    void ready();
    void yOffsetChanged(int offset);
    void snapshotToBeUploaded(int id, QString icon);
    void sigCanRedoChanged(bool canRedo);
    void sigCanUndoChanged(bool canUndo);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;

    void updateCursor(int action);
    void updateScrollBars();
    // A board of stacked pages: the scene they span, laid out for the widget as it is now (empty
    // while there is no page geometry yet). None for a board whose scene is just the widget.
    virtual std::optional<QSizeF> pagedSceneSize() const { return std::nullopt; }

    BoardScene *m_scene = nullptr;
    BoardEventHandler *m_handler = nullptr;

private:
    qint16 m_boardId = 0;
    int m_pageCount = 0;
    double m_aspectRatio = 0;
    bool m_operable = true;
    bool m_penOperable = true;
    bool m_extraScroll = false;
    bool m_transparentWhenIdle;
    QPoint m_lastTabletPos;
};

} // namespace KX
