#pragma once

#include <QWidget>

namespace KX {

// The main window after sign-in.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isLoggedOut() const { return m_loggedOut; }
    QString logoutDetail() const { return m_logoutDetail; }

public slots:
    // The session ended: close and keep the reason to show.
    void doLogout(QString detail);

private slots:
    void onInstanceMessage(const QString &message);

private:
    bool m_loggedOut = false;
    QString m_logoutDetail;
};

} // namespace KX
