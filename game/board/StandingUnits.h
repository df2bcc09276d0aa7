#pragma once
// The units each side still has standing, with their world positions, in roster order: taken once
// in a frame's routine step and read there by every unit of the other side that looks for a target,
// instead of each of them reading every opponent's handle, state and transform again.
//
// A table is taken again in a new frame (the agents have moved everyone since), after any change
// of a roster or of a unit's life (Changed), and when a roster was resized or moved. Within one
// routine step nothing else moves a unit's world position (a unit turning toward its target changes
// its rotation only; a routine that slides a unit says so), and destroys wait for the end of the step.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/board/Side.h"

namespace TovikKestrel {

class Player;

class StandingUnits {
public:
    // One side's standing units in roster order, unit i standing at (x[i], y[i], z[i]).
    struct Lineup {
        std::vector<float> x, y, z;
        std::vector<Player*> units;
        size_t size() const { return units.size(); }
    };

    // A roster gained or lost a unit, a unit died or came to life, or a routine moved a unit.
    void Changed() { ++version; }

    // The standing units of this roster (the side's), as of this frame.
    const Lineup& Of(Side side, const std::vector<kestrel::Ref<Player>>& roster, int frame);

private:
    struct Table {
        Lineup lineup;
        int frame = -1;
        uint64_t version = 0;
        const kestrel::Ref<Player>* rosterData = nullptr;
        size_t rosterSize = 0;
    };
    Table tables[2];
    uint64_t version = 1;
};

}  // namespace TovikKestrel
