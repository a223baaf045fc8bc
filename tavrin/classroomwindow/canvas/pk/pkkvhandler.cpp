/*
 * Keeps the local copy of the contest state, the meta command and the numbered packages, in step
 * with the room's key-value store. On the writing side pushUserInfo builds the packages and
 * addPraise changes them, each storing locally before it writes a package out. On the reading side
 * setMeta and handlePackage take over what arrives. Signals tell the panel about new packages and
 * changed members, and PKTeamMap is given the team of each member handled.
 */
#include "pkkvhandler.h"

#include "debugutils.h"
#include "izoneframe.h"
#include "pkteammap.h"
#include "ploginmanager.h"
#include "roomkeys.h"
#include "zoneframewrapper.h"

#include <list>

namespace KX {

namespace {
constexpr int kStudent = 6;
} // namespace

PKKVHandler::PKKVHandler(QObject *parent)
    : QObject(parent), meta_(resetMeta()), random_(QRandomGenerator::system()->generate())
{
    // Both types are passed by value in signals; registering them by name lets queued connections
    // carry them too.
    qRegisterMetaType<PKUserInfo>("PKUserInfo");
    qRegisterMetaType<PKKVPackage>("PKKVPackage");
}

// The state of a fresh contest: available, with both teams at 0. The constructor uses it as well,
// so isAvailable is true before any meta arrives. The record length stored here is the one
// handlePackage gives to decode.
PKMetaSyncCmd PKKVHandler::resetMeta()
{
    PKMetaSyncCmd meta;
    meta.to_uid = 0;
    meta.ver = 1;
    meta.type = wireType(SyncCmdType::PKMetaSyncCmd);
    meta.available = true;
    meta.groups = {PKGroupScore{0, 0}, PKGroupScore{1, 0}};
    meta.user_info_length = PKKVPackage::kRecordSize;
    return meta;
}

void PKKVHandler::writeMeta() { ZoneFrameWrapper::instance()->KVSet(RoomKey::kPKMetaKey, &meta_); }

void PKKVHandler::writePackage(const PKKVPackage &package)
{
    const QByteArray bytes = package.encode();
    MultiSdk::IZoneFrame *room = ZoneFrameWrapper::instance()->GetZoneFrame();
    // Without a zone frame the result is -1 and takes the same path as a failed kv_set. The caller
    // is not told, and the local package keeps its change.
    const int result = room ? room->kv_set(RoomKey::pkPackageKey(quint32(package.id)),
                                           reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size())
                            : -1;
    qLogAssertImpl(result == 0, QStringLiteral("PKKVHandler::pushUserInfo set kv failed"));
}

void PKKVHandler::pushUserInfo()
{
    // Written before the user list is looked at, so an empty list still leaves a meta in the
    // store, but no packages.
    writeMeta();
    std::list<unsigned int> ids;
    if (MultiSdk::IZoneFrame *room = ZoneFrameWrapper::instance()->GetZoneFrame())
        room->get_user_ids(&ids);
    if (ids.empty()) {
        qLogAssertImpl(false, QStringLiteral("PKKVHandler::pushUserInfo empty user list"));
        return;
    }
    PKKVPackage filling;
    filling.id = 0;
    int pairTeam = 0;
    bool firstOfPair = true;
    for (unsigned int uid : ids) {
        MultiSdk::UserInfo info;
        if (!ZoneFrameWrapper::instance()->GetUserInfo(uid, &info) || info.identity != kStudent)
            continue;
        int team;
        // Teams are drawn once per pair. If the draw is 1, the first student joins team 1 and the
        // second gets 1 - 1 = 0; the third starts a new draw. The teams therefore differ by at
        // most one student, and skipped users do not use up a place in a pair.
        if (firstOfPair) {
            pairTeam = int(random_.bounded(2));
            team = pairTeam;
        } else {
            team = 1 - pairTeam;
        }
        firstOfPair = !firstOfPair;
        PKTeamMap::instance().setTeam(int(uid), team);
        PKUserInfo record;
        record.uid = uid;
        record.team = qint8(team);
        record.praiseCount = 0;
        filling.users.insert(uid, record);
        // A full package is stored and an empty one with the next number begun, so numbers run 0,
        // 1, 2 without gaps.
        if (filling.users.size() >= PKKVPackage::kMaxUsers) {
            packages_.insert(filling.id, filling);
            const int next = filling.id + 1;
            filling = PKKVPackage();
            filling.id = next;
        }
    }
    // Empty when the last package was filled exactly, or when there were no students; no empty
    // package is stored.
    if (!filling.users.isEmpty())
        packages_.insert(filling.id, filling);
    for (const PKKVPackage &package : qAsConst(packages_)) {
        writePackage(package);
        emit newPackageAdded(package);
    }
}

// The first arrival of a number takes over all its records; later ones only update like counts. A
// package this side wrote itself comes back with counts it already has, so it raises no second
// userInfoUpdated.
void PKKVHandler::handlePackage(int number, const QByteArray &bytes)
{
    const bool known = packages_.contains(number);
    PKKVPackage package;
    if (known) {
        package = packages_.value(number);
    } else {
        package.id = number;
        package.maxUsers = PKKVPackage::kMaxUsers;
    }
    const quint32 localUid = quint32(PLoginManager::getInstance()->getInfo().uid);
    const QVector<PKUserInfo> records = PKKVPackage::decode(bytes, meta_.user_info_length);
    for (const PKUserInfo &record : records) {
        if (record.uid == localUid)
            emit localUserInfoUpdated(record);
        if (!known) {
            package.users.insert(record.uid, record);
        } else {
            auto it = package.users.find(record.uid);
            // Only a changed like count is taken over; a changed team alone is not.
            if (it != package.users.end() && it->praiseCount != record.praiseCount) {
                *it = record;
                // The changed copy is stored only after the loop, so a slot that reads packages()
                // here still finds the old count.
                emit userInfoUpdated(record);
            }
        }
        PKTeamMap::instance().setTeam(int(record.uid), int(record.team));
    }
    packages_.insert(number, package);
    if (!known)
        emit newPackageAdded(package);
}

// A uid found in no package changes nothing and writes nothing. Otherwise the member's package
// goes out first, then the team total in the meta, and listeners are told last, when both are up
// to date.
void PKKVHandler::addPraise(uint uid)
{
    for (auto it = packages_.begin(); it != packages_.end(); ++it) {
        auto member = it->users.find(uid);
        if (member == it->users.end())
            continue;
        member->praiseCount = quint16(member->praiseCount + 1);
        const PKUserInfo updated = *member;
        writePackage(*it);
        const int team = updated.team;
        // setMeta can replace the group list with one of another length, so the size is checked as
        // well as the team.
        if ((team == 0 || team == 1) && team < meta_.groups.size()) {
            // Wraps like the 16-bit count instead of overflowing on a hostile start value.
            qint32 &count = meta_.groups[team].praise_count;
            count = qint32(quint32(count) + 1u);
        }
        writeMeta();
        emit userInfoUpdated(updated);
        return;
    }
}

void PKKVHandler::clearAll()
{
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    room->KVDelete(RoomKey::kPKMetaKey);
    // The package numbers come from packages_, so the keys have to be deleted before the map is
    // cleared.
    for (auto it = packages_.constBegin(); it != packages_.constEnd(); ++it)
        room->KVDelete(RoomKey::pkPackageKey(quint32(it.key())));
    meta_ = resetMeta();
    packages_.clear();
}

// handlePackage decodes with the record length set here, so the meta has to be in place before the
// packages that rely on it.
void PKKVHandler::setMeta(const PKMetaSyncCmd &cmd)
{
    meta_.to_uid = cmd.to_uid;
    meta_.ver = cmd.ver;
    meta_.type = cmd.type;
    meta_.available = cmd.available;
    meta_.groups = cmd.groups;
    meta_.user_info_length = cmd.user_info_length;
}

// An index without a group counts as 0 likes.
int PKKVHandler::groupPraiseCount(int index) const
{
    if (index < 0 || index >= meta_.groups.size())
        return 0;
    return meta_.groups.at(index).praise_count;
}

QVector<int> PKKVHandler::uidsOfTeam(int team) const
{
    QVector<int> uids;
    for (const PKKVPackage &package : packages_) {
        for (const PKUserInfo &u : package.users) {
            if (u.team == team)
                uids.append(int(u.uid));
        }
    }
    return uids;
}

} // namespace KX
