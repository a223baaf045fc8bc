#ifndef LOTTIEVIEW_H
#define LOTTIEVIEW_H

#include "ilottie.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QTimer;
class BatchRenderer;

namespace KX {

// Plays a Lottie animation file (usually a resource). Frames are prepared ahead on the shared
// render thread and painted here on each tick of the frame timer.
class LottieView : public QWidget, public ILottie
{
    Q_OBJECT
    Q_INTERFACES(KX::ILottie)

public:
    enum Flag {
        PlayOnce = 0x02,       // one loop, then finished()
        AutoPlay = 0x04,       // play as soon as the file is loaded
        NaturalSize = 0x08,    // fixed to the animation's size, painted unscaled
        DeleteOnFinish = 0x40  // delete the view once it has finished
    };

    explicit LottieView(QWidget *parent = nullptr);
    LottieView(const QString &path, int flags, QWidget *parent = nullptr);
    ~LottieView() override;

    int lastFrame() override;
    int firstFrame() override;
    QByteArray animationJson() override;

    int flags() const { return m_flags; }
    int currentFrame() const { return m_currentFrame; }
    QString path() const { return m_path; }

signals:
    void finished();

public slots:
    void show();
    void hide();
    void play();
    void stop();
    void pause();

private slots:
    void reset();
    void render();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void init(int flags);
    void load(const QString &path);
    void startTimer();
    void stopTimer();

    int m_width = 0;
    int m_height = 0;
    int m_loopTarget = -1;
    int m_loopCount = 0;
    int m_lastFrame = 0;
    int m_firstFrame = 0;
    int m_currentFrame = 0;
    QString m_path;
    QByteArray m_json;
    int m_flags = 0;
    QTimer *m_frameTimer = nullptr;
    // Gone once the application object is destroyed; a view outliving it must not touch it.
    QPointer<BatchRenderer> m_renderThread;
    // finished() was sent for the current run; cleared by stop() and reset().
    bool m_finishNotified = false;
    // The frame is painted here, then onto the widget: the renderer draws its circles straight
    // into an image, and the buffer is kept from frame to frame.
    QImage m_frameImage;
};

} // namespace KX

#endif // LOTTIEVIEW_H
