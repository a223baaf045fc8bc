/*
 * Declares the form that PChangeOrgDlg embeds, with signals that leave the switch and the closing
 * to others.
 */
#pragma once

#include <QWidget>

class PComboBox;
class QLabel;
class QPushButton;

// Lists the signed-in user's organisations and reports the chosen one's id.
class PChangeOrgWidget : public QWidget
{
    Q_OBJECT
public:
    // Not Qt::UserRole, the default role of currentData, so reads of the id must name this role.
    static constexpr int kOrgIdRole = Qt::UserRole + 1;

    explicit PChangeOrgWidget(QWidget *parent = nullptr);

    PComboBox *orgBox() const { return m_orgBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

signals:
    void sigOK(int orgId);
    void sigNeedClose();

private:
    PComboBox *m_orgBox = nullptr;
    QLabel *m_tip = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_okButton = nullptr;
};
