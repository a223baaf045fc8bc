#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The tab header of the input pages: a picture of the page's title and a button naming the other
// way to sign in.
class PLoginTabWidget : public QWidget
{
    Q_OBJECT
public:
    enum TabMode { VerifyMode = 0, AccountMode = 1, ResetPasswordMode = 2 };

    explicit PLoginTabWidget(QWidget *parent = nullptr);

    void setTabMode(int mode);
    QLabel *label() const { return m_labelCurrPage; }
    QPushButton *switchButton() const { return m_pushButtonNextPage; }

signals:
    void sigChangeLoginTab();

private:
    QLabel *m_labelCurrPage = nullptr;
    QPushButton *m_pushButtonNextPage = nullptr;
};
