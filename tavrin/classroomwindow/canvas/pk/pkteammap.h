#pragma once

#include <QHash>

namespace KX {

// The contest team of each participant, filled by the contest's key-value handler and read
// when a participant joins. GUI thread only.
class PKTeamMap
{
public:
    static PKTeamMap &instance();

    // -1 when the uid has no team.
    int teamOf(int uid) const;
    // Tells the participant model first, then keeps the team.
    void setTeam(int uid, int team);
    // Every participant's team becomes -1.
    void clear();

private:
    PKTeamMap() = default;

    QHash<int, int> m_teams;
};

} // namespace KX
