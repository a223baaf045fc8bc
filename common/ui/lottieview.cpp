/*
 * Plays a Lottie animation from frames prepared by the shared BatchRenderer. load() reads the
 * size, frame range and rate from the JSON and registers the view; each timer tick then calls
 * render(), which asks for a repaint once the current frame is cached. paintEvent() draws that
 * frame and is also what moves m_currentFrame and the loop count on, so playback advances with
 * paints rather than ticks. render() notices on a later tick that the loop target is reached and
 * reports the end.
 */
#include "lottieview.h"

#include "batchrenderer.h"
#include "bmbase.h"
#include "lottierasterrenderer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

namespace KX {

namespace {
constexpr int kDefaultInterval = 16;
constexpr int kDefaultFrameRate = 60;
} // namespace

LottieView::LottieView(QWidget *parent)
    : QWidget(parent)
{
    init(0);
}

LottieView::LottieView(const QString &path, int flags, QWidget *parent)
    : QWidget(parent)
{
    init(flags);
    load(path);
}

LottieView::~LottieView()
{
    // The renderer was given this pointer in load() and must not keep it past the view's life.
    if (m_renderThread)
        m_renderThread->deregisterAnimator(this);
}

void LottieView::init(int flags)
{
    m_frameTimer = new QTimer(this);
    m_frameTimer->setInterval(kDefaultInterval);
    connect(m_frameTimer, &QTimer::timeout, this, &LottieView::render);
    m_renderThread = BatchRenderer::getInstance();
    m_flags = flags;
    if (m_flags & PlayOnce)
        m_loopTarget = 1;
}

void LottieView::load(const QString &path)
{
    QFile file(path);
    // An unreadable file leaves the view unregistered and AutoPlay without effect.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_path = path;
    m_json = file.readAll();

    const QJsonDocument document = QJsonDocument::fromJson(m_json);
    const QJsonObject root = document.object();
    if (!document.isEmpty() && !root.isEmpty()) {
        m_width = root.value(QLatin1String("w")).toVariant().toInt();
        m_height = root.value(QLatin1String("h")).toVariant().toInt();
        if (m_flags & NaturalSize)
            setFixedSize(m_width, m_height);
        else
            resize(m_width, m_height);
        m_lastFrame = root.value(QLatin1String("op")).toVariant().toInt();
        m_firstFrame = root.value(QLatin1String("ip")).toVariant().toInt();
        // Playing starts at the in point; frame 0 may lie outside the animation.
        m_currentFrame = m_firstFrame;
        int frameRate = root.value(QLatin1String("fr")).toVariant().toInt();
        // A negative rate would give a negative interval.
        if (frameRate <= 0)
            frameRate = kDefaultFrameRate;
        // Integer milliseconds: a rate of 60 gives 16, a rate of 24 gives 41.
        m_frameTimer->setInterval(1000 / frameRate);
    }

    // Comes after the JSON and frame range are stored, since the getters below hand them out.
    m_renderThread->registerAnimator(this);
    m_renderThread->start();

    if (m_flags & AutoPlay)
        play();
}

int LottieView::lastFrame()
{
    return m_lastFrame;
}

int LottieView::firstFrame()
{
    return m_firstFrame;
}

QByteArray LottieView::animationJson()
{
    return m_json;
}

void LottieView::startTimer()
{
    // show() gets here twice, through showEvent() and directly; the second call must not
    // reposition the renderer again.
    if (m_frameTimer->isActive())
        return;
    m_renderThread->gotoFrame(this, m_currentFrame);
    m_frameTimer->start();
}

void LottieView::stopTimer()
{
    if (!m_frameTimer->isActive())
        return;
    m_frameTimer->stop();
    m_renderThread->gotoFrame(this, m_currentFrame);
}

void LottieView::play()
{
    startTimer();
}

void LottieView::pause()
{
    stopTimer();
}

void LottieView::stop()
{
    m_frameTimer->stop();
    m_loopCount = 0;
    m_currentFrame = m_firstFrame;
    m_finishNotified = false;
    m_renderThread->gotoFrame(this, m_firstFrame);
    // Asks for the first frame at once, as the timer no longer runs to do it.
    render();
}

void LottieView::reset()
{
    // Unlike stop(), this leaves the timer as it is, so a playing view carries on from the first
    // frame.
    m_loopCount = 0;
    m_currentFrame = m_firstFrame;
    m_finishNotified = false;
    m_renderThread->gotoFrame(this, m_currentFrame);
}

void LottieView::show()
{
    QWidget::show();
    startTimer();
}

void LottieView::hide()
{
    QWidget::hide();
    stopTimer();
}

void LottieView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Also covers a view that appears with its parent, which does not go through show().
    startTimer();
}

void LottieView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopTimer();
}

void LottieView::render()
{
    // A frame not yet cached is simply tried again on the next tick, so playback waits instead of
    // skipping it.
    if (m_currentFrame >= m_firstFrame && m_currentFrame <= m_lastFrame
            && m_renderThread->cachedFrame(this, m_currentFrame)) {
        update();
    }
    if (m_loopCount == m_loopTarget) {
        if (m_loopTarget != -1)
            m_frameTimer->stop();
        // Once per run: a finished view that is shown again must not report it again.
        if (!m_finishNotified) {
            // Set before the signal, so a receiver that causes another render() does not get a
            // second report; stop() and reset() clear it for a new run.
            m_finishNotified = true;
            // A receiver may delete the view at once.
            const QPointer<LottieView> self(this);
            emit finished();
            if (self && (m_flags & DeleteOnFinish))
                deleteLater();
        }
    }
}

void LottieView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // Past the end of a finished run nothing is painted (and the loop count stays put).
    if (m_currentFrame < m_firstFrame || m_currentFrame > m_lastFrame)
        return;
    BMBase *frame = m_renderThread->cachedFrame(this, m_currentFrame);
    if (!frame)
        return;

    {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (m_frameImage.size() != pixels || m_frameImage.devicePixelRatio() != ratio) {
            // This format is one that LottieRasterRenderer::paintCircle() requires; with another,
            // circles would take the slower path drawing.
            m_frameImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_frameImage.setDevicePixelRatio(ratio);
        }
        m_frameImage.fill(Qt::transparent);
        // An empty view has nothing to paint on, but its frame still counts as shown.
        if (!pixels.isEmpty()) {
            {
                // The inner scope ends this painter before the image is drawn on the widget.
                QPainter painter(&m_frameImage);
                painter.setRenderHint(QPainter::Antialiasing);
                // Stretches the animation to the view: a width of 200 shown in 100 scales by 0.5.
                // A size of zero would divide by zero.
                if (!(m_flags & NaturalSize) && m_width != 0 && m_height != 0)
                    painter.scale(qreal(width()) / m_width, qreal(height()) / m_height);
                LottieRasterRenderer renderer(&painter);
                for (const BMBase *element : frame->children()) {
                    if (element->active(m_currentFrame))
                        element->render(renderer);
                }
            }
            QPainter(this).drawImage(0, 0, m_frameImage);
        }
    }
    m_renderThread->frameRendered(this, m_currentFrame);

    int next = m_currentFrame + 1;
    // With frames 0 to 59 and a target of 2, painting 59 makes next 60 and the count 1, so next
    // wraps to 0. The second time the count is 2 and 60 stays, which the range check at the top
    // then refuses to paint.
    if (next > m_lastFrame || next < m_firstFrame) {
        if (m_loopTarget > 0)
            ++m_loopCount;
    }
    // Once the target is reached the frame stays one past the last, so nothing more is painted.
    if (m_loopCount != m_loopTarget) {
        if (next < m_firstFrame)
            next = m_lastFrame;
        else if (next > m_lastFrame)
            next = m_firstFrame;
    }
    m_currentFrame = next;
}

} // namespace KX
