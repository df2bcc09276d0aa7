#pragma once
// A character card: the portrait, name, attack and health of one unit template, with a lock over
// the portrait while the character is locked.
#include <string>

#include "engine/core/Component.h"

namespace kestrel {
class Image;
class Text;
}

namespace TovikKestrel {

class PlayerScrollItem : public kestrel::Behaviour<PlayerScrollItem> {
public:
    int playerId = 0;
    std::string thumbnail;   // the portrait's picture name; drawn in code
    int attack = 0;
    int health = 0;
    std::string playerName;
    kestrel::Ref<kestrel::Image> thumbnailImage;
    kestrel::Ref<kestrel::Text> attackText;
    kestrel::Ref<kestrel::Text> healthText;
    kestrel::Ref<kestrel::Text> playerNameText;
    kestrel::Ref<kestrel::GameObject> lockImage;

    // Whether a locked character's card shows its portrait (the trial offer) or the lock.
    enum class Portrait { IfUnlocked, Always };
    void Init(int playerId, const std::string& thumbnail, int attack, int health, const std::string& playerName,
              Portrait portrait);
    static std::string FormatFloat(float value);

    void RemapReferences(const kestrel::CloneMap& map) override;
};

}  // namespace TovikKestrel
