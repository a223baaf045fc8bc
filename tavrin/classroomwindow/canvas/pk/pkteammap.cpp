/*
 * Keeps one shared lookup from uid to team and mirrors it to PUserManager, which is told first on
 * a write and last on a clear.
 */
#include "pkteammap.h"

#include "pusermanager.h"

namespace KX {

PKTeamMap &PKTeamMap::instance()
{
    static PKTeamMap map;
    return map;
}

int PKTeamMap::teamOf(int uid) const { return m_teams.value(uid, -1); }

void PKTeamMap::setTeam(int uid, int team)
{
    PUserManager::getInstance()->setUserPKTeam(uint(uid), team);
    m_teams.insert(uid, team);
}

void PKTeamMap::clear()
{
    m_teams.clear();
    PUserManager::getInstance()->clearPKTeams();
}

} // namespace KX
