#pragma once

#include "masklayerdlg.h"

class QLabel;
class QPushButton;
class QValidator;

namespace KX {

class CommonTitleBar;
class CustomLineEdit;

// A masked pop-up asking for one line of text; OK stays disabled while the text is empty and
// does not close the dialog: the receiver of ok() closes it when it accepts the text.
class CustomInputDlg : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit CustomInputDlg(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // An empty text hides the label.
    void setContentText(const QString &text);
    void setTipText(const QString &text);
    void setMaxLength(int length);
    void setPlaceholderText(const QString &text);
    void setValidator(const QValidator *validator);

    CustomLineEdit *lineEdit() const { return m_lineEdit; }
    QLabel *contentLabel() const { return m_contentLabel; }
    QLabel *tipLabel() const { return m_tipLabel; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    void doClose() override;

signals:
    void ok(QString dirName);
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CommonTitleBar *m_titleBar = nullptr;
    CustomLineEdit *m_lineEdit = nullptr;
    QLabel *m_contentLabel = nullptr;
    QLabel *m_tipLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace KX
