/*
 * Keeps one lineup per side and takes it again when the frame, the version or the roster's buffer
 * address or size differs from the last time. A unit swapped or killed in place alters neither
 * address nor size, so it needs Changed(). The returned reference is overwritten by the side's
 * next rebuild.
 */
#include "game/board/StandingUnits.h"

#include "engine/core/Transform.h"
#include "game/board/Player.h"

namespace TovikKestrel {

const StandingUnits::Lineup& StandingUnits::Of(Side side, const std::vector<kestrel::Ref<Player>>& roster, int frame)
{
    Table& t = tables[side == Side::Enemy ? 1 : 0];
    Lineup& l = t.lineup;
    if (t.frame == frame && t.version == version && t.rosterData == roster.data() && t.rosterSize == roster.size())
        return l;
    // Room for the whole roster first, so the loop below only writes.
    const size_t room = roster.size();
    l.x.resize(room);
    l.y.resize(room);
    l.z.resize(room);
    l.units.resize(room);
    size_t n = 0;
    for (const auto& ref : roster)
        if (Player* p = ref.Get(); p && p->Standing()) {
            const kestrel::Vector3 at = p->transform().position();
            l.x[n] = at.x;
            l.y[n] = at.y;
            l.z[n] = at.z;
            l.units[n] = p;
            ++n;
        }
    // Cuts off the slots of dead or vanished units: 5 in the roster with 2 dead leaves n at 3. The
    // vectors keep their capacity.
    l.x.resize(n);
    l.y.resize(n);
    l.z.resize(n);
    l.units.resize(n);
    t.frame = frame;
    t.version = version;
    t.rosterData = roster.data();
    t.rosterSize = roster.size();
    return l;
}

}  // namespace TovikKestrel
