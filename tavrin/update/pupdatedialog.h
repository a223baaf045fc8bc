#pragma once

#include "pupdatemanger.h"

#include <QDialog>

class QLabel;
class QPushButton;

// Shows the offered update and reports whether it was installed.
class PUpdateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PUpdateDialog(const PUpdateManger::UpdateInfo &info, QWidget *parent = nullptr);
    ~PUpdateDialog() override;

    bool successful() const;

signals:
    void sigUpdateFinished(bool successful);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onButtonClicked();

private:
    PUpdateManger::UpdateInfo m_info;
    bool m_successful = false;
    QLabel *m_contentLabel = nullptr;
    QPushButton *m_button = nullptr;
};
