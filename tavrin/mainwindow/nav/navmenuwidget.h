/*
 * Declares the popup menu widget, which exposes its buttons and reports its own closing.
 */
#pragma once

#include <QFrame>
#include <QList>

class QPushButton;

namespace KX {

// The small drop-down of the navigation bar's last button: system setting, about, quit account.
class NavMenuWidget : public QFrame
{
    Q_OBJECT
public:
    explicit NavMenuWidget(QWidget *parent = nullptr);

    // The button stays owned by the menu through Qt's parent chain, so the pointer must not be
    // deleted or kept beyond the menu's life.
    QPushButton *systemSettingButton() const { return m_systemSettingBtn; }
    QPushButton *aboutButton() const { return m_aboutBtn; }
    QPushButton *quitButton() const { return m_quitBtn; }
    QString normalStyle() const { return m_normalStyle; }
    QString hoverStyle() const { return m_hoverStyle; }

signals:
    void sigCloseMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *m_quitBtn = nullptr;
    QPushButton *m_aboutBtn = nullptr;
    QPushButton *m_systemSettingBtn = nullptr;
    // Buttons reset to the normal style whenever a hover begins.
    QList<QPushButton *> m_hoverButtons;
    QString m_normalStyle;
    QString m_hoverStyle;
};

} // namespace KX
