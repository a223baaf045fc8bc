#pragma once

#include "masklayerdlg.h"

#include <QRect>

#include <functional>

class QLabel;
class QPushButton;

namespace KX {

class CommonTitleBar;

// A fixed-size question box over a darkened parent: a title, a centred wrapped text and one or
// two buttons. Enter presses the default button; Escape and Space do nothing.
class CustomMsgBox : public MaskLayerDlg
{
    Q_OBJECT
public:
    // buttons: 1 OK only, 2 cancel only, 3 both. Empty texts and names keep the defaults.
    CustomMsgBox(QWidget *parent, const QString &title, int buttons, const QString &okText,
                 const QString &cancelText, const QString &okName, const QString &cancelName,
                 bool defaultCancelBtn);

    void setText(const QString &text);
    QString text() const;

    CommonTitleBar *titleBar() const { return m_titleBar; }
    QLabel *contentLabel() const { return m_contentLabel; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    CommonTitleBar *m_titleBar = nullptr;
    QLabel *m_contentLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// Asks without blocking: the box is shown, deletes itself when it closes and answers through
// onOk or onCancel (an empty one does nothing). maskRect empty means the parent's rectangle.
void ShowCustomMsgBox(QWidget *parent, const QString &title, const QString &text,
                      const std::function<void()> &onOk, const std::function<void()> &onCancel,
                      int buttons = 3, const QString &okText = QString(),
                      const QString &cancelText = QString(), const QRect &maskRect = QRect(),
                      const QString &okName = QString(), const QString &cancelName = QString(),
                      bool defaultCancel = false);

} // namespace KX
