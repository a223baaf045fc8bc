#pragma once

#include <QHash>

namespace KX {

// The contest team of each participant in the two-team contest, filled by the contest's
// key-value handler and read when a participant joins. GUI thread only.
class PKTeamMap
{
public:
    static PKTeamMap &instance();

    // -1 when the uid has no team.
    int teamOf(uint uid) const;
    // A negative team takes the uid out of the map.
    void setTeam(uint uid, int team);
    void clear();

private:
    PKTeamMap() = default;

    QHash<uint, int> m_teams;
};

} // namespace KX
