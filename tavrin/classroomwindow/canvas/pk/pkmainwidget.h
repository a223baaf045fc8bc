#pragma once

#include "pkuserinfo.h"
#include "synctypeconvert.h"

#include <QFrame>

class QPushButton;

namespace KX {

class PKProgressWidget;

// The contest panel at the top centre of the canvas: the score row and, under it, the button
// that slides the row up out of sight and back.
class PKMainWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kShownY = 5;

    explicit PKMainWidget(QWidget *canvas);

    void onNewPackage(PKKVPackage package);
    void onUserInfoUpdated(PKUserInfo info);
    void updateUI(const PKMetaSyncCmd &meta);
    void updateTeamMessage(int team);

    PKProgressWidget *progress() const { return progress_; }
    QPushButton *toggleButton() const { return toggleButton_; }

signals:
    void signalOnToggleOut();
    void signalOnToggleIn();
    void clicked();

public slots:
    void onToggleBtnClicked();
    void toggleIn();
    void onToggleInFinished();
    void toggleOut();
    void onToggleOutFinished();

private:
    void slideTo(int y, bool down);

    PKProgressWidget *progress_;
    QPushButton *toggleButton_;
};

} // namespace KX
