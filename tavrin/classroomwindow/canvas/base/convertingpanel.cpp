/*
 * Shows either a running animation with a waiting text, or a still picture with a failure text and
 * its reasons. Both states use the same three labels, and SetState switches picture, text and
 * details together. The movie is kept while the failure shows, so a later return to converting can
 * start it again.
 */
#include "convertingpanel.h"

#include "fileitem.h"
#include "klocale.h"
#include "movielabel.h"

#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QVBoxLayout>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
constexpr QSize kMovieSize(48, 48);
constexpr int kSpacing = 50;
} // namespace

// The cloud disk's tool tips show the same lines; one text serves both.
QString MakeConvertFailedTip() { return convertFailedReasons(); }

ConvertingPanel::ConvertingPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ConvertingPanel"));
    m_movieLabel = new MovieLabel(this);
    m_movieLabel->setFixedSize(kMovieSize);
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("ConvertingPanelTip"));
    m_detailLabel = new QLabel(MakeConvertFailedTip(), this);
    m_detailLabel->setObjectName(QStringLiteral("ConvertingPanelDetail"));
    m_movie = new QMovie(QStringLiteral(":/Image/Content/Filesystem/file_transing.gif"), QByteArray(), this);
    // Scaled to the label's fixed size, so that both states fill the same square.
    m_movie->setScaledSize(kMovieSize);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    // This stretch and the one at the end share the spare height and keep the labels in the
    // middle.
    column->addStretch();
    column->addWidget(m_movieLabel, 0, Qt::AlignHCenter);
    column->addSpacing(kSpacing);
    column->addWidget(m_tipLabel, 0, Qt::AlignHCenter);
    column->addSpacing(kSpacing);
    column->addWidget(m_detailLabel, 0, Qt::AlignHCenter);
    column->addStretch();

    // m_failed is still false here, so the panel begins as converting.
    SetState(m_failed ? 1 : 0);
}

void ConvertingPanel::SetState(int state)
{
    m_failed = state != 0;
    if (!m_failed) {
        m_movieLabel->setMovie(m_movie);
        m_movie->start();
        m_tipLabel->setText(ids("IDS_CONVERTING_TIP"));
        m_detailLabel->hide();
    } else {
        // Stopped first, so it does not run on behind the still picture.
        m_movie->stop();
        m_movieLabel->setMovie(nullptr);
        m_movieLabel->setPixmap(QPixmap(QStringLiteral(":/Image/Common/convert_failed.png"))
                                    .scaled(kMovieSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_tipLabel->setText(ids("IDS_COVERT_FAILED_TIP"));
        m_detailLabel->show();
    }
}

} // namespace KX
