#pragma once

#include "pkuserinfo.h"
#include "synctypeconvert.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QLabel;

namespace KX {

class PKKVHandler;
class PKMainWidget;

// One two-team contest on the canvas: its key-value handler and its panel. The teacher's
// object starts it and turns likes into points; every object shows the result at the end.
class PKObject : public QObject
{
    Q_OBJECT
public:
    explicit PKObject(QWidget *canvas);
    ~PKObject() override;

    virtual void startPK();
    virtual void closePK();
    virtual void onUserPraised(uint uid);

    bool isAvailable() const;
    void handleMetaSync(const PKMetaSyncCmd &cmd);
    void handleKVChange(int number, const QByteArray &bytes);
    void onParentResized();

    PKKVHandler *handler() const { return handler_; }
    PKMainWidget *mainWidget() const;
    QDateTime startTime() const { return startTime_; }

protected:
    // Top centre of the canvas; a collapsed panel keeps its height above the edge.
    void placeMainWidget();
    void showMainWidget();

    QDateTime startTime_;
    PKKVHandler *handler_;
    QPointer<PKMainWidget> mainWidget_;
};

class PKTeacherObject : public PKObject
{
    Q_OBJECT
public:
    explicit PKTeacherObject(QWidget *canvas);

    void startPK() override;
    void closePK() override;
    void onUserPraised(uint uid) override;
};

class PKStudentObject : public PKObject
{
    Q_OBJECT
public:
    explicit PKStudentObject(QWidget *canvas);
    ~PKStudentObject() override;

    QLabel *teamLabel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onLocalUserInfoUpdated(PKUserInfo info);

private:
    void placeTeamLabel(const QPoint &panelPos, int panelWidth);

    QPointer<QLabel> teamLabel_;
};

} // namespace KX
