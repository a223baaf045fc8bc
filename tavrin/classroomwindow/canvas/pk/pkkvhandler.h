#pragma once

#include "pkuserinfo.h"
#include "synctypeconvert.h"

#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QVector>

namespace KX {

// The contest's shared state: the meta command under 0x09000000 and the member packages under
// 0x0A000000 + n. The teacher's side writes them; every side reads the changes back.
class PKKVHandler : public QObject
{
    Q_OBJECT
public:
    explicit PKKVHandler(QObject *parent = nullptr);

    // The teacher's start: the meta, the students in random opposite pairs, the packages.
    void pushUserInfo();
    void handlePackage(int number, const QByteArray &bytes);
    // One like on the teacher's side.
    void addPraise(uint uid);
    // Deletes the contest's keys and starts over.
    void clearAll();

    void setMeta(const PKMetaSyncCmd &cmd);
    PKMetaSyncCmd meta() const { return meta_; }
    bool isAvailable() const { return meta_.available; }
    int groupPraiseCount(int index) const;
    QVector<int> uidsOfTeam(int team) const;
    QMap<int, PKKVPackage> packages() const { return packages_; }

    // Makes the team draws repeatable.
    void setRandomSeed(quint32 seed) { random_.seed(seed); }

signals:
    void localUserInfoUpdated(PKUserInfo userInfo);
    void userInfoUpdated(PKUserInfo info);
    void newPackageAdded(PKKVPackage package);

private:
    static PKMetaSyncCmd resetMeta();
    void writePackage(const PKKVPackage &package);
    void writeMeta();

    PKMetaSyncCmd meta_;
    QMap<int, PKKVPackage> packages_;
    QRandomGenerator random_;
};

} // namespace KX
