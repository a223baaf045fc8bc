#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace KX {

// Covers a courseware view while its file downloads: name, progress, size, and a retry button
// once the download has failed.
class DownloadStatusView : public QFrame
{
    Q_OBJECT
public:
    explicit DownloadStatusView(QWidget *parent = nullptr);

    void SetFileName(const QString &name);
    void SetProgress(qint64 received, qint64 total);
    // 0 downloading, 1 succeeded, any other value failed.
    void SetState(int state);
    // The failed look for a download the server answered with this status.
    void SetFailedHttpStatus(int status);

    // The text of a byte count as the size label shows it.
    static QString SizeText(qint64 total);

signals:
    void signal_retryClicked();

private slots:
    void OnClickRetry();

private:
    QString percentText(int percent) const;

    QLabel *m_nameLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QPushButton *m_retryButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    qint64 m_lastTotal = 0;
};

} // namespace KX
