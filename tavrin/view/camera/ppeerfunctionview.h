#pragma once

#include "puser.h"

#include <QHash>
#include <QSharedPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QPropertyAnimation;
class QPushButton;
class QTimer;

// The bar of icon buttons that slides out under a participant's tile: stage, microphone, echo
// reminder, authorisation, pen, praise, and every microphone at once on the teacher's tile.
class PPeerFunctionView : public QWidget
{
    Q_OBJECT
public:
    enum ButtonId {
        StageButton = 1,
        MicrophoneButton = 2,
        ReportEchoButton = 3,
        AuthorizeAllButton = 4,
        AuthorizePenButton = 5,
        GivePraisingButton = 6,
        CloseAllMicrophonesButton = 7,
        OpenAllMicrophonesButton = 8,
    };

    PPeerFunctionView(QWidget *anchor, QWidget *parent);

    void setUser(QSharedPointer<PUser> user);
    QSharedPointer<PUser> user() const { return m_user; }
    QPushButton *button(int id) const { return m_buttons.value(id); }
    // The ids of the buttons shown to a user of that identity.
    static QList<int> buttonsFor(int identity);
    QTimer *hideTimer() const { return m_hideTimer; }
    QFrame *container() const { return m_container; }

public slots:
    void show();
    void hide();
    void close();
    void destroyLater();
    void onUserDataChagned(uint32_t uid, PUser::ChangeTypes types, QVariant value);
    void onButtonClicked();

signals:
    void sigTooltipChanged(QString text);
    void sigPraisingClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateState();

    QSharedPointer<PUser> m_user;
    QTimer *m_hideTimer = nullptr;
    QFrame *m_container = nullptr;
    QWidget *m_anchor = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QPropertyAnimation *m_showAnimation = nullptr;
    QPropertyAnimation *m_hideAnimation = nullptr;
    QHash<int, QPushButton *> m_buttons;
};
