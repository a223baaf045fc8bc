#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The sign-in window shown at start-up.
class PLoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PLoginDialog(QWidget *parent = nullptr);
    ~PLoginDialog() override;

    // Signs in with the stored session, if there is one.
    void startAutoLogin();

private slots:
    void onInstanceMessage(const QString &message);

private:
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
};
