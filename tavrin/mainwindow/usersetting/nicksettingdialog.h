#pragma once

#include "masklayerdlg.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace KX {

// Edits the nick name; reports a name that keeps the rule and closes, else asks again.
class NickSettingDialog : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit NickSettingDialog(QWidget *parent = nullptr);

    void setNickName(const QString &name);

    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

signals:
    void ok(QString nick);

public slots:
    void onOkBtnClicked();

private:
    QLabel *m_title = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_okButton = nullptr;
};

} // namespace KX
