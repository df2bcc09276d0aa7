#pragma once
// The two halves of the board and the two armies on them: the player's and the opponent's.
namespace TovikKestrel {

enum class Side { Friend, Enemy };

// Both halves, the player's first: the order every walk over the two of them keeps.
constexpr Side BOTH_SIDES[] = {Side::Friend, Side::Enemy};

}  // namespace TovikKestrel
