#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class QTimer;

namespace KX {

class BoardWritingLayer;
class RecognizerClient;

// The recognition a writing layer runs on its strokes in progress: a stroke held still for the
// timer's interval is replaced by the shape or sticker the recogniser sees in it. The layer
// restarts the timer on every move and stops it when the stroke ends.
class BoardStrokeRecognition : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHoldInterval = 300;
    static constexpr int kCollectionHoldInterval = 1000;
    // A timeout this much later than due came from a busy GUI thread, not a still hand.
    static constexpr int kLateTimeout = 50;

    explicit BoardStrokeRecognition(BoardWritingLayer *layer);
    ~BoardStrokeRecognition() override;

    // Only a teacher or an authorised participant gets a recogniser; a second call does nothing.
    void setupRecognition();
    void teardown();

    void strokeMoved();
    // Before the layer reports the stroke finished: stops the timer, keeps the stroke in
    // collection mode.
    void strokeEnded();

    QTimer *timer() const { return m_timer; }
    RecognizerClient *client() const { return m_client.get(); }

public slots:
    void createRecognizedObject();

private:
    void onHoldTimeout();
    void saveStrokeImage();

    QPointer<BoardWritingLayer> m_layer;
    QPointer<QTimer> m_timer;
    std::unique_ptr<RecognizerClient> m_client;
    QElapsedTimer m_armed;
};

} // namespace KX
