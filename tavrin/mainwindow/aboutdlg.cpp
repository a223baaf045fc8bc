#include "aboutdlg.h"

#include "clickablelabel.h"
#include "klocale.h"
#include "pversion.h"
#include "toastwidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace KX {
namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// The notice broken into lines at its spaces only, as many words to a line as fit the width:
// left to wrap by itself it would break between any two Chinese characters, inside a word.
QString linesAtSpaces(const QString &notice, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : notice.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(QLatin1Char('\n'));
}
} // namespace

const QSize AboutDlg::kDialogSize(282, 400);
const QSize AboutDlg::kLogoSize(80, 80);
const QPoint AboutDlg::kLogoHome(99, 72);
const QPoint AboutDlg::kShakeLeft(79, 72);
const QPoint AboutDlg::kShakeRight(119, 72);
int AboutDlg::touchesLeft = 3;
const int AboutDlg::kNoticeMargin = 16;

AboutDlg::AboutDlg(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setFixedSize(kDialogSize);
    setTitleButtons(CloseButton);

    m_logo = new ClickableLabel(this);
    m_logo->setObjectName(QStringLiteral("AboutDlgIcon"));
    m_logo->setFixedSize(kLogoSize);
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->move(kLogoHome);

    auto *title = new QLabel(text("IDS_APP_NAME"), innerFrame());
    title->setObjectName(QStringLiteral("AboutDlgTitle"));
    auto *versionCaption = new QLabel(text("IDS_VERSION_NUM"), innerFrame());
    versionCaption->setObjectName(QStringLiteral("AboutDlgVersion"));
    auto *version = new QLabel(PVersion::current().toString(), innerFrame());
    version->setObjectName(QStringLiteral("AboutDlgVersion"));
    auto *notice = new QLabel(innerFrame());
    notice->setObjectName(QStringLiteral("AboutDlgAuthorize"));
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice->setContentsMargins(kNoticeMargin, 0, kNoticeMargin, 0);
    // The rights notice is longer than the box is wide in some fonts: it goes onto more lines
    // inside the margins, in the font the style sheet gives it, instead of running past the edges.
    notice->ensurePolished();
    notice->setText(linesAtSpaces(text("IDS_COPYRIGHT"), notice->fontMetrics(), kDialogSize.width() - 2 * kNoticeMargin));

    auto *column = new QVBoxLayout(innerFrame());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(165);
    column->addSpacing(8);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(55);
    column->addWidget(versionCaption, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    column->addWidget(notice);
    column->addStretch();

    // Above the content frame, which would otherwise cover the logo.
    m_logo->raise();
    connect(m_logo, &ClickableLabel::clicked, this, &AboutDlg::onIconClicked);
}

void AboutDlg::showEvent(QShowEvent *event)
{
    touchesLeft = 3;
    m_logo->move(kLogoHome);
    setFocus();
    MaskLayerDlg::showEvent(event);
}

void AboutDlg::hideEvent(QHideEvent *event) { MaskLayerDlg::hideEvent(event); }

void AboutDlg::onIconClicked()
{
    if (touchesLeft <= 0)
        return;
    const int n = touchesLeft--;
    auto *animation = new QPropertyAnimation(m_logo, "pos", m_logo);
    animation->setDuration(500);
    animation->setStartValue(m_logo->pos());
    if (n >= 2) {
        animation->setKeyValueAt(0.25, kShakeLeft);
        animation->setKeyValueAt(0.75, kShakeRight);
        animation->setEndValue(m_logo->pos());
        animation->setEasingCurve(QEasingCurve::OutQuad);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        if (touchesLeft == 1)
            ToastWidget::showToast(this, text("IDS_DONT_TOUCH_ME"), 1500);
    } else {
        animation->setEndValue(QPoint(m_logo->x(), height() + 10));
        animation->setEasingCurve(QEasingCurve::InBack);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        ToastWidget::showToast(this, text("IDS_I_FLY_THE_COOP"), 1500);
    }
}

} // namespace KX
