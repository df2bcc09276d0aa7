#include "game/board/StandingUnits.h"

#include "engine/core/Transform.h"
#include "game/board/Player.h"

namespace TovikKestrel {

const std::vector<StandingUnits::Entry>& StandingUnits::Of(Side side, const std::vector<kestrel::Ref<Player>>& roster,
                                                          int frame)
{
    Table& t = tables[side == Side::Enemy ? 1 : 0];
    if (t.frame == frame && t.version == version && t.rosterData == roster.data() && t.rosterSize == roster.size())
        return t.entries;
    t.entries.clear();
    for (const auto& ref : roster)
        if (Player* p = ref.Get(); p && p->Standing())
            t.entries.push_back({p->transform().position(), p});
    t.frame = frame;
    t.version = version;
    t.rosterData = roster.data();
    t.rosterSize = roster.size();
    return t.entries;
}

}  // namespace TovikKestrel
