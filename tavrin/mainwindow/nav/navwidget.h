#pragma once

#include <QFrame>
#include <QMap>

class QLabel;
class QMenu;
class QPushButton;

namespace KX {

// The navigation bar's least form: the user's name, one button per navigation id (0 course
// list, 1 my-class page, 2 cloud disk, 3 device check) and the settings menu (id 4) with its
// about, settings and quit-account entries.
class NavWidget : public QFrame
{
    Q_OBJECT
public:
    explicit NavWidget(QWidget *parent = nullptr);

    void setNickName(const QString &name);
    QString nickName() const;
    QPushButton *button(int id) const { return m_buttons.value(id); }
    QMenu *menu() const { return m_menu; }

public slots:
    void onDeviceDetectedFlagChanged();

signals:
    void btnClicked(int id);
    void menuLogoutBtnClicked();
    void menuAboutBtnClicked();
    void menuSystemSettingBtnClicked();

private:
    QLabel *m_nickLabel = nullptr;
    QMap<int, QPushButton *> m_buttons;
    QMenu *m_menu = nullptr;
};

} // namespace KX
