// GameManager: the show for a newly reached character, and the collection.
#include "game/board/Player.h"
#include "game/match/GameManager.h"

namespace TovikKestrel {

kestrel::Routine GameManager::UnlockNewCharacterEnumerator(kestrel::Ref<Player> player) { co_return; }

}  // namespace TovikKestrel
