/*
 * Passes a cell's unit reference through the clone map.
 */
#include "game/board/Grid.h"

#include "game/board/Player.h"

namespace TovikKestrel {

void Grid::RemapReferences(const kestrel::CloneMap& map) { map.Remap(player); }

}  // namespace TovikKestrel
