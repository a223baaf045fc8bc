/*
 * Fills the space of a course list with a picture and one row of text or links, chosen by a state
 * number. setState turns the number into a text and a picture, passes the picture to setImage and
 * shows at most one link. setImage plays a gif through a QMovie owned by the panel and shows other
 * files as a pixmap, both at half their pixel size. Clicks on the links leave the panel as
 * signals, so what follows is up to the receiver.
 */
#include "tippanel.h"

#include "klocale.h"
#include "movielabel.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {

// Either pointer may be null: no text hides the label, no picture leaves the last one in place.
struct TipState
{
    const char *text;
    const char *picture;
};

TipState tipState(int state)
{
    switch (state) {
    case 1: return {"IDS_GETTING_COURSE_LIST", ":/Image/Content/schedule/loading.gif"};
    case 2: return {nullptr, ":/Image/Content/schedule/image_no_class.png"};
    case 3: return {"IDS_NO_HISTORY_COURSE_TIP", ":/Image/Content/schedule/image_no_history.png"};
    case 4: return {"IDS_NO_SEARCH_RESULT", ":/Image/Content/schedule/image_no_result.png"};
    case 5: return {"IDS_NET_EXCEPTION", ":/Image/Content/schedule/image_no_network.png"};
    case 6: return {nullptr, ":/Image/Content/schedule/image_searching.png"};
    default: return {nullptr, nullptr};
    }
}

// The pictures are drawn at double resolution.
QSize half(const QSize &size) { return QSize(qRound(size.width() / 2.0), qRound(size.height() / 2.0)); }

} // namespace

TipPanel::TipPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TipPanel"));
    m_picture = new MovieLabel(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("TipPanelText"));
    m_text->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_try = new QPushButton(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_TRY")), this);
    m_try->setObjectName(QStringLiteral("TipPanel_try"));
    m_try->setFlat(true);
    m_try->setCursor(Qt::PointingHandCursor);
    m_try->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // A list that failed to load is asked for again from here, not only by leaving the page.
    m_retry = new QPushButton(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_RETRY")), this);
    m_retry->setObjectName(QStringLiteral("TipPanel_retry"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_retry->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addSpacing(25);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Equal stretches on both sides centre whichever of the three widgets are visible.
    row->addStretch(1);
    row->addWidget(m_text);
    row->addWidget(m_try);
    row->addWidget(m_retry);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch();

    connect(m_try, &QPushButton::clicked, this, &TipPanel::signal_tryClicked);
    connect(m_retry, &QPushButton::clicked, this, &TipPanel::signal_retryClicked);
}

void TipPanel::setState(int state)
{
    m_state = state;
    const TipState tip = tipState(state);
    if (tip.text) {
        m_text->setText(Locale::GetInstance().GetStringFromID(QLatin1String(tip.text)));
        m_text->show();
    } else {
        m_text->hide();
    }
    if (tip.picture)
        setImage(QLatin1String(tip.picture));
    // State 2 has no text of its own, so this link stands alone in the row.
    m_try->setVisible(state == 2);
    m_retry->setVisible(state == 5);
}

void TipPanel::setImage(const QString &path)
{
    // The old movie goes first so that repeated calls do not pile up movies under the panel;
    // deleting null on the first call does nothing.
    delete m_animation;
    m_animation = nullptr;
    if (path.contains(QLatin1String("gif"))) {
        // The size has to be known before the movie can be scaled. A picture of 101 by 60 gives 51
        // by 30, since qRound takes 50.5 up.
        const QSize size = half(QImageReader(path).size());
        m_animation = new QMovie(path, QByteArray(), this);
        m_animation->setScaledSize(size);
        m_picture->setFixedSize(size);
        m_picture->setMovie(m_animation);
        // isVisible is also false while a parent is hidden, so a movie set on a hidden panel is
        // not started here.
        if (m_picture->isVisible())
            m_picture->start();
    } else {
        const QPixmap pixmap(path);
        // Scaling fits the full-size pixmap into the halved label; without it only part of the
        // picture would show.
        m_picture->setScaledContents(true);
        m_picture->setFixedSize(half(pixmap.size()));
        m_picture->setPixmap(pixmap);
    }
}

void TipPanel::setTryDisabled(bool disabled) { m_try->setDisabled(disabled); }

} // namespace KX
