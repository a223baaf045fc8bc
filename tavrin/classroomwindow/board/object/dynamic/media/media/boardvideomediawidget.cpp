/*
 * Shows a 256 by 144 thumbnail with a play button. An event filter on the label paints the picture
 * smoothly scaled in place of the label's own drawing. While the medium plays, setPlaying() hides
 * the whole parent item, not just this widget.
 */
#include "boardvideomediawidget.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace KX {

BoardVideoMediaWidget::BoardVideoMediaWidget(QGraphicsItem *parent) : BoardMediaWidget(parent)
{
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("VideoFrame"));
    m_frame->setFixedSize(256, 144);
    m_frame->setCursor(Qt::SizeAllCursor);
    m_frame->setAttribute(Qt::WA_TranslucentBackground);

    m_thumbnail = new QLabel(m_frame);
    m_thumbnail->setFixedSize(256, 144);
    m_thumbnail->setScaledContents(true);
    m_thumbnail->setPixmap(QPixmap(QStringLiteral(":/Image/Multimedia/VideoIcon.png")));

    m_playButton = new QPushButton(m_frame);
    m_playButton->setObjectName(QStringLiteral("VideoPlayButton"));
    // Centres the button: (256 - 61) / 2 = 97.5 and (144 - 61) / 2 = 41.5, both rounded down.
    m_playButton->move(97, 41);
    m_playButton->setFixedSize(61, 61);
    m_playButton->setCursor(Qt::PointingHandCursor);

    setWidget(m_frame);
    m_thumbnail->installEventFilter(this);
    connect(m_playButton, &QPushButton::clicked, this, &BoardVideoMediaWidget::playButtonClicked);
}

void BoardVideoMediaWidget::setThumbnail(const QString &path)
{
    const QPixmap picture(path);
    // A file that cannot be loaded gives a null pixmap, and the present picture then stays.
    if (!picture.isNull())
        m_thumbnail->setPixmap(picture);
}

void BoardVideoMediaWidget::setPlaying(bool playing)
{
    QGraphicsItem *owner = parentItem();
    if (!owner)
        return;
    owner->setVisible(!playing);
    owner->setOpacity(playing ? 0.0 : 1.0);
}

bool BoardVideoMediaWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_thumbnail && event->type() == QEvent::Paint) {
        const QPixmap picture = m_thumbnail->pixmap(Qt::ReturnByValue);
        if (!picture.isNull()) {
            QPainter painter(m_thumbnail);
            const QPixmap scaled =
                picture.scaled(m_thumbnail->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_thumbnail->style()->drawItemPixmap(&painter, m_thumbnail->rect(), Qt::AlignCenter, scaled);
        }
        // Swallowed even without a picture; otherwise the label would paint itself over this
        // drawing.
        return true;
    }
    return BoardMediaWidget::eventFilter(watched, event);
}

} // namespace KX
