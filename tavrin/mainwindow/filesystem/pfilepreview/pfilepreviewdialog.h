#pragma once

#include "pucontentdialog.h"

class PFilePreviewWidget;

namespace KX {
class FileItem;
}

// The window of a file preview: resizable, with full-screen and minimise buttons.
class PFilePreviewDialog : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PFilePreviewDialog(QWidget *parent = nullptr);

    void setFileItem(const KX::FileItem *item);
    PFilePreviewWidget *previewWidget() const { return m_preview; }
    void centerToParent() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PFilePreviewWidget *m_preview = nullptr;
};
