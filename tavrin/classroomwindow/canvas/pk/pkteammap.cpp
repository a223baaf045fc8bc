#include "pkteammap.h"

namespace KX {

PKTeamMap &PKTeamMap::instance()
{
    static PKTeamMap map;
    return map;
}

int PKTeamMap::teamOf(uint uid) const { return m_teams.value(uid, -1); }

void PKTeamMap::setTeam(uint uid, int team)
{
    if (team < 0)
        m_teams.remove(uid);
    else
        m_teams.insert(uid, team);
}

void PKTeamMap::clear() { m_teams.clear(); }

} // namespace KX
