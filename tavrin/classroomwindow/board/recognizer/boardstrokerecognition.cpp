/*
 * Turns a stroke that is held still into a board object, and in collection mode keeps finished
 * strokes as images. Each move restarts the timer; its timeout leads through onHoldTimeout() to
 * createRecognizedObject(), which asks the client for a shape, has the factory build the object
 * and only then removes the writing. strokeEnded() stops the timer, so no timeout follows a
 * finished stroke. Before setupRecognition() and after teardown() moves have no effect.
 */
#include "boardstrokerecognition.h"

#include "boardglobaldata.h"
#include "boardobjectlayer.h"
#include "boardscene.h"
#include "boardstandardobject.h"
#include "boardwritinglayer.h"
#include "recognizedobjectfactory.h"
#include "recognizerclient.h"
#include "strokeimagesaver.h"

#include <QPainterPath>
#include <QStandardPaths>
#include <QTimer>

namespace KX {

namespace {

bool collecting() { return !BoardGlobalData::getInstance()->getAIList().isEmpty(); }

} // namespace

BoardStrokeRecognition::BoardStrokeRecognition(BoardWritingLayer *layer)
    : QObject(layer)
    , m_layer(layer)
{
}

BoardStrokeRecognition::~BoardStrokeRecognition() = default;

void BoardStrokeRecognition::setupRecognition()
{
    if (m_timer || m_client)
        return;
    BoardGlobalData *global = BoardGlobalData::getInstance();
    const int self = global->getUserId();
    if (!global->isTeacher(self) && !global->isUserAuthorized(self))
        return;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // The interval is chosen once, here; a later change of the AI list does not alter a timer that
    // already exists.
    m_timer->setInterval(collecting() ? kCollectionHoldInterval : kHoldInterval);
    m_client = std::make_unique<RecognizerClient>();
    connect(m_timer, &QTimer::timeout, this, &BoardStrokeRecognition::onHoldTimeout);
}

void BoardStrokeRecognition::teardown()
{
    // The QPointer turns null with the delete, so strokeMoved() and strokeEnded() skip the timer
    // and setupRecognition() can start afresh.
    delete m_timer;
    m_client.reset();
}

void BoardStrokeRecognition::strokeMoved()
{
    if (!m_timer)
        return;
    m_timer->start();
    m_armed.start();
}

// With the 300 ms interval, a timeout after 340 ms goes on to recognition, while one after 360 ms
// waits another full interval.
void BoardStrokeRecognition::onHoldTimeout()
{
    // A late timeout means the event loop was held up: moves may still wait in the queue, so
    // the hand is not known to have stayed still. Waiting once more lets them arrive first.
    if (m_timer && m_armed.isValid() && m_armed.elapsed() > m_timer->interval() + kLateTimeout) {
        m_timer->start();
        m_armed.start();
        return;
    }
    createRecognizedObject();
}

void BoardStrokeRecognition::strokeEnded()
{
    if (m_timer)
        m_timer->stop();
    // The list alone decides here, so strokes are saved even where setupRecognition() made no
    // recogniser.
    if (collecting())
        saveStrokeImage();
}

void BoardStrokeRecognition::createRecognizedObject()
{
    if (!m_layer || !m_client)
        return;
    BoardAbstractWritingUnit *unit = m_layer->currentPenUnit();
    QPainterPath path;
    if (unit) {
        path = unit->path();
    } else if ((unit = m_layer->currentMouseUnit()) && m_layer->canvas()) {
        // For a mouse stroke the unit gives the id and the pen, but the path in progress comes
        // from the canvas.
        path = m_layer->canvas()->currentPath();
    }
    auto *scene = qobject_cast<BoardScene *>(m_layer->scene());
    if (!unit || path.isEmpty() || !scene || !scene->objectLayer())
        return;

    const RecognizedShape shape = m_client->recognize(path);
    BoardStandardObject *object = RecognizedObjectFactory::create(shape, path.boundingRect(), unit->pen(),
                                                                  m_layer, scene->objectLayer());
    if (!object)
        return;
    // The id is read first, so the unit is not touched again once the scene has changed.
    const qint64 uniqueId = qint64(unit->uniqueId());
    scene->addRecognizedObject(object);
    m_layer->removeWriting(uniqueId, false, false);
}

void BoardStrokeRecognition::saveStrokeImage()
{
    if (!m_layer)
        return;
    BoardAbstractWritingUnit *unit = m_layer->currentPenUnit();
    QPainterPath path;
    if (unit)
        path = unit->path();
    else if ((unit = m_layer->currentMouseUnit()) && m_layer->canvas())
        path = m_layer->canvas()->currentPath();
    if (!unit || path.isEmpty())
        return;
    StrokeImageSaver::save(path, unit->pen(), BoardGlobalData::getInstance()->getAIChoice(),
                           QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

} // namespace KX
