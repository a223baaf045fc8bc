/*
 * Builds the card shown when a game ends and turns its two buttons and the space key into signals.
 * The card starts no game itself: nextRound and needClose leave that to whoever is connected.
 * Showing it grabs the keyboard and starts a half-second timer, and until that has fired the space
 * key is not acted on. Closing or destroying the card gives the keyboard back.
 */
#include "superswinemanresult.h"

#include "klocale.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {

namespace {
// The looked-up string needs a place marker such as %1, which arg() replaces with number.
QString text(const char *id, int number)
{
    return Locale::GetInstance().GetStringFromID(QLatin1String(id)).arg(number);
}
} // namespace

SuperSwineManResult::SuperSwineManResult(int score, int best, QWidget *parent) : MaskLayerWidget(parent)
{
    // Closing also deletes the card, so a pointer kept elsewhere has to notice that, as a QPointer
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(350, 420);
    setObjectName(QStringLiteral("SuperSwineManResult"));
    // The id selector must match the object name above; a plain QFrame selector would also style
    // the labels, which are QFrames too.
    setStyleSheet(QStringLiteral("QFrame#SuperSwineManResult{border-radius: 12px; background: white;}"));

    auto *image = new QLabel(this);
    image->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/Image/OurTessro/result.png);}"));
    image->setFixedSize(160, 174);
    const QString labelStyle = QStringLiteral("QLabel{color: #2A3554; font-size: 16px;}");
    auto *scoreLabel = new QLabel(text("IDS_CURRENT_SCORE_V3", score), this);
    scoreLabel->setObjectName(QStringLiteral("scoreLabel"));
    scoreLabel->setStyleSheet(labelStyle);
    auto *bestLabel = new QLabel(text("IDS_HIGHEST_SCORE_V2", best), this);
    bestLabel->setObjectName(QStringLiteral("bestLabel"));
    bestLabel->setStyleSheet(labelStyle);
    m_nextButton = new QPushButton(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_NEXT_ROUND")), this);
    m_nextButton->setStyleSheet(
        QStringLiteral("QPushButton{border-radius: 23px; background: #2A3554; color: white;}"));
    m_nextButton->setFixedSize(160, 46);
    m_nextButton->setCursor(Qt::PointingHandCursor);
    m_closeButton = new QPushButton(this);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/Image/OurTessro/close_btn.png);}"));
    m_closeButton->setFixedSize(40, 40);
    // Placed by hand outside the layout: 300 + 40 leaves 10 pixels to the right edge of the
    // 350-wide card.
    m_closeButton->move(300, 10);
    m_closeButton->setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 51, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(scoreLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(3);
    layout->addWidget(bestLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(33);
    layout->addWidget(m_nextButton, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(m_closeButton, &QPushButton::clicked, this, &SuperSwineManResult::needClose);
    connect(m_nextButton, &QPushButton::clicked, this, &SuperSwineManResult::nextRound);

    m_readyTimer = new QTimer(this);
    m_readyTimer->setSingleShot(true);
    m_readyTimer->setInterval(500);
    connect(m_readyTimer, &QTimer::timeout, this, [this] { m_ready = true; });
}

// Covers a card destroyed without a close event, for instance along with its parent.
SuperSwineManResult::~SuperSwineManResult() { releaseKeyboard(); }

void SuperSwineManResult::closeEvent(QCloseEvent *event)
{
    releaseKeyboard();
    MaskLayerWidget::closeEvent(event);
}

void SuperSwineManResult::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && m_ready)
        emit nextRound();
    MaskLayerWidget::keyReleaseEvent(event);
}

void SuperSwineManResult::showEvent(QShowEvent *event)
{
    grabKeyboard();
    if (QFrame *mask = maskFrame())
        mask->lower();
    // The delay counts from the first show; showing the card again neither restarts a running
    // timer nor clears m_ready.
    if (!m_ready && !m_readyTimer->isActive())
        m_readyTimer->start();
    MaskLayerWidget::showEvent(event);
}

} // namespace KX
