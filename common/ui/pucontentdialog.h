#pragma once

#include "pudialog.h"

#include <QMargins>

class QHBoxLayout;
class PUDialogTitlebar;

// A content dialog: a 36-pixel title bar with a centred title and a close button, a one-pixel
// separator, and a content widget for the dialog's own layout.
class PUContentDialog : public PUDialog
{
    Q_OBJECT
public:
    explicit PUContentDialog(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    QWidget *contentWidget() const { return m_contentWidget; }
    PUDialogTitlebar *titleBar() const { return m_titleBar; }
    void setTitle(const QString &title);
    void setSeparatorVisible(bool visible);
    void setContentMargin(int margin);
    QMargins contentMargins() const;

protected:
    int titleBarHeight() override;

private:
    PUDialogTitlebar *m_titleBar = nullptr;
    QWidget *m_contentWidget = nullptr;
    QWidget *m_separator = nullptr;
    QHBoxLayout *m_contentLayout = nullptr;
};
