/*
 * Builds a centred block of file name, progress bar and status row, which the owner then drives
 * through its setters. SetProgress writes the numbers, while SetState chooses the status text and
 * shows or hides the retry button. The percentage is kept in the progress bar alone, and the
 * downloading state rebuilds its text from there. A retry click is just passed on as a signal.
 */
#include "downloadstatusview.h"

#include "klocale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
constexpr int kProgressBarHeight = 8;
} // namespace

DownloadStatusView::DownloadStatusView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DownloadStatusView"));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("DownloadViewFileNameLabel"));
    // QLabel guesses the format by default, so a file name containing tags would be rendered as
    // rich text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("DownloadViewStatusLabel"));
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("DownloadViewFileSizeLabel"));
    m_retryButton = new QPushButton(ids("IDS_RETRY"), this);
    m_retryButton->setObjectName(QStringLiteral("DownloadViewRetryBtn"));
    m_retryButton->setFlat(true);
    m_retryButton->setCursor(Qt::PointingHandCursor);
    m_retryButton->hide();
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ReplayDwonloadPanelProgressBar"));
    m_progressBar->setFixedHeight(kProgressBarHeight);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_statusLabel);
    row->addWidget(m_retryButton);
    row->addStretch();
    row->addWidget(m_sizeLabel);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_nameLabel);
    column->addWidget(m_progressBar);
    column->addLayout(row);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    // Equal stretches left and right, and above and below in the outer layout, keep the block in
    // the middle when the view is resized.
    middle->addStretch();
    middle->addLayout(column);
    middle->addStretch();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addLayout(middle);
    outer->addStretch();

    connect(m_retryButton, &QPushButton::clicked, this, &DownloadStatusView::OnClickRetry);
}

void DownloadStatusView::SetFileName(const QString &name) { m_nameLabel->setText(name); }

QString DownloadStatusView::percentText(int percent) const
{
    return ids("IDS_DOWNLOADING") + QStringLiteral(": ") + QString::number(percent) + QLatin1Char('%');
}

QString DownloadStatusView::SizeText(qint64 total)
{
    // At most three significant digits are shown: 1536 gives 1.5KB and 2621440 gives 2.5MB.
    if (total < 1024)
        return QString::number(total) + ids("IDS_BYTE");
    if (total < 1048576)
        return QString::number(double(total) / 1024.0, 'g', 3) + QStringLiteral("KB");
    return QString::number(double(total) / 1048576.0, 'g', 3) + QStringLiteral("MB");
}

void DownloadStatusView::SetProgress(qint64 received, qint64 total)
{
    // A total of 0 means the size is not known yet and must not be divided by. Multiplying first
    // keeps the fraction: 512 of 2048 gives 25, where dividing first would give 0. The result is
    // cut off, so 999 of 1000 still shows 99.
    const int percent = total == 0 ? 0 : int(received * 100 / total);
    m_progressBar->setValue(percent);
    m_statusLabel->setText(percentText(percent));
    // The size text is rebuilt when a known total changes, not at each progress step.
    if (total == 0 || total == m_lastTotal)
        return;
    m_lastTotal = total;
    m_sizeLabel->setText(ids("IDS_SIZE") + QStringLiteral(": ") + SizeText(total));
}

void DownloadStatusView::SetState(int state)
{
    if (state == 0) {
        // After a failure the label holds the failure text, so the percentage is read back from
        // the bar, which keeps its last value.
        m_statusLabel->setText(percentText(m_progressBar->value()));
        m_retryButton->hide();
    } else if (state == 1) {
        m_statusLabel->setText(ids("IDS_DOWNLOAD_SUCCEED"));
        m_retryButton->hide();
    } else {
        m_statusLabel->setText(ids("IDS_DOWNLOAD_FAILED"));
        m_retryButton->show();
    }
}

void DownloadStatusView::SetFailedHttpStatus(int status)
{
    // Must come first: it writes the general failure text, which would otherwise replace the more
    // exact one below. The retry button it shows stays visible for these statuses too.
    SetState(2);
    // The server said the file is not there: no network trouble, and a retry will not bring it.
    if (status == 404 || status == 410)
        m_statusLabel->setText(ids("IDS_DOWNLOAD_FAILED") + QStringLiteral(": ") + ids("IDS_SERVER_FILE_NOT_EXIST"));
}

void DownloadStatusView::OnClickRetry() { emit signal_retryClicked(); }

} // namespace KX
