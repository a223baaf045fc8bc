#pragma once

#include "boardwritingdata.h"

#include <QByteArray>
#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>

namespace KX {

class BoardBoundingLayer;
class BoardIndicatorLayer;
class BoardLayer;
class BoardLayerObject;
class BoardMouseIndicator;
class BoardMultimediaLayer;
class BoardObjectLayer;
class BoardPenIndicator;
class BoardStandardObject;
class BoardView;
class BoardWritingIndicator;
class BoardWritingLayer;
class IBoardMouseEventHandler;
class IBoardUploadNotifier;
class PenEvent;

// The board tools.
typedef int BoardAction;
enum BoardActionValue : int {
    BoardActionNone = 0,
    BoardActionSelect = 1,
    BoardActionEraser = 2,
    BoardActionPointer = 3,
    BoardActionText = 11,
    BoardActionShape = 12,
    BoardActionPen = 13,
};

// The scene of one board: its five layers, the current tool and what the tool makes of the input,
// the strokes received from the room, inserted content and the uploads it waits for.
class BoardScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // The parent is the board view; with any other parent the view-bound parts do nothing.
    explicit BoardScene(QObject *parent = nullptr);
    ~BoardScene() override;

    BoardAction action() const { return m_action; }
    void setAction(BoardAction action);

    BoardObjectLayer *objectLayer() const { return m_objectLayer; }
    BoardWritingLayer *writingLayer() const { return m_writingLayer; }
    BoardBoundingLayer *boundingLayer() const { return m_boundingLayer; }
    BoardIndicatorLayer *indicatorLayer() const { return m_indicatorLayer; }
    BoardMultimediaLayer *multimediaLayer() const { return m_multimediaLayer; }
    BoardView *boardView() const;
    BoardPenIndicator *penIndicator() const { return m_penIndicator; }
    BoardMouseIndicator *mouseIndicator() const { return m_mouseIndicator; }
    BoardWritingIndicator *writingIndicator(int userId) const { return m_writingIndicators.value(userId); }
    IBoardMouseEventHandler *currentMouseHandler() const { return m_mouseHandler; }

    QRectF selectionBoundingRect() const;
    bool hasSelectableAt(const QPointF &scenePoint) const;
    bool isEditingText() const;
    bool isBackgroundReleaseEnabled() const { return m_backgroundRelease; }
    void setBackgroundReleaseEnabled(bool on) { m_backgroundRelease = on; }

    void setOperable(bool on);
    void setPenOperable(bool on);

    // Content.
    void insertMedia(int kind, const QString &url, const QString &name);
    // 0 for an address, else the upload id the caller reports the file's address under.
    int insertPicture(const QString &pathOrUrl);
    void addRecognizedObject(BoardStandardObject *object);
    void removeObjectQuietly(BoardStandardObject *object);

    // A 34-byte drawing record (a writing segment and its author) and a 12-byte erase record.
    void applyWritingEvent(const QByteArray &record, bool showIndicator);
    void applyEraseEvent(const QByteArray &record, bool silent);
    void handlePenEvent(const PenEvent &event);

    void showMouseIndicator();
    void hideMouseIndicator();
    void moveMouseIndicator(const QPointF &scenePoint);

    void OnBringToBackground();
    void OnBringToForeground();

    // A deferred object that became visible: loaded when it lies in the shown part of the board.
    void registerViewportObject(BoardLayerObject *object);
    QList<BoardLayerObject *> trackedObjects() const;

    // Objects waiting for the address of their uploaded file, shared by every board.
    static int registerUploadNotifier(IBoardUploadNotifier *notifier);
    static void notifyUploadFinished(int uploadId, const QString &url);
    static bool hasPendingUpload(int uploadId);

public slots:
    void fit();
    void clean();
    void activate();
    void prepareUploadingSnapshot(QString icon);
    void DoReplayPause(bool pause);
    void SetSpeed(float speed);

signals:
    void elementAdded(KX::BoardStandardObject *element);
    void elementRemoved(KX::BoardStandardObject *element);
    void pointerShow();
    void pointerHide();
    void pointerMove(QPointF point);
    void writingErased(qlonglong uniqueId, bool isGroup);
    void writingWrited(KX::BoardWritingData data);
    void sigWriteFinished(qlonglong uniqueId, bool isGroup);
    void sigUndoRequested(bool on);

protected:
    void helpEvent(QGraphicsSceneHelpEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private slots:
    void onViewportChanged();

private:
    void pressWithTool(QGraphicsSceneMouseEvent *event);
    void pressText(QGraphicsSceneMouseEvent *event);
    void removeSelected();

    bool m_backgroundRelease = true;
    BoardAction m_action = BoardActionNone;
    BoardPenIndicator *m_penIndicator = nullptr;
    BoardMouseIndicator *m_mouseIndicator = nullptr;
    IBoardMouseEventHandler *m_mouseHandler = nullptr;
    // The item behind the mouse handler, so that a handler deleted meanwhile is never called.
    QPointer<QObject> m_mouseHandlerObject;
    QHash<int, BoardWritingIndicator *> m_writingIndicators;
    BoardObjectLayer *m_objectLayer = nullptr;
    BoardWritingLayer *m_writingLayer = nullptr;
    BoardBoundingLayer *m_boundingLayer = nullptr;
    BoardIndicatorLayer *m_indicatorLayer = nullptr;
    BoardMultimediaLayer *m_multimediaLayer = nullptr;
    QList<BoardLayer *> m_allLayers;
    QList<BoardLayer *> m_fittedLayers;
    QList<QPointer<BoardLayerObject>> m_tracked;
    // The same objects for lookups: a board of thousands of strokes would search the list each time.
    QHash<BoardLayerObject *, QPointer<BoardLayerObject>> m_trackedIndex;
    bool isTracked(BoardLayerObject *object) const;
};

// Visits plain layer objects first, then standard objects that are not text, shape, picture or
// sticker (media), then those four kinds, both in ascending object id, then strokes in ascending
// unique id; of two with one key only the last met is visited.
void visitBoardObjects(const QSet<BoardLayerObject *> &objects, const std::function<void(BoardLayerObject *)> &visit);

} // namespace KX
