#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace KX {

// Covers the canvas while a replay file is downloaded or read: a picture, a tip, a progress bar
// and the percentage. Its look comes from the application style sheet.
class ReplayDownloadPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ReplayDownloadPanel(QWidget *parent = nullptr);

    // The bar's value and "<percent>%".
    void setProgress(int percent);
    void setTipText(const QString &text);

private:
    QProgressBar *progress_bar_;
    QLabel *tip_label_;
    QLabel *progress_label_;
};

} // namespace KX
