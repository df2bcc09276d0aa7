/*
 * Fills a card's widgets from the values passed to Init, skipping widgets that are not set, and
 * redirects the card's references when it is cloned.
 */
#include "game/match/PlayerScrollItem.h"

#include "engine/ui/Ui.h"
#include "game/match/GameManager.h"
#include "game/match/NumberFormat.h"

namespace TovikKestrel {

void PlayerScrollItem::Init(int id, const std::string& picture, int attackValue, int healthValue,
                            const std::string& name, Portrait portrait)
{
    playerId = id;
    thumbnail = picture;
    attack = attackValue;
    health = healthValue;
    playerName = name;
    if (thumbnailImage)
        thumbnailImage->picture = thumbnail;
    // Always skips the unlock check. The lock and the portrait get opposite states from this one
    // flag, so a card that has both shows exactly one of them.
    const bool show = portrait == Portrait::Always || GameManager::isPlayerUnlocked(playerId);
    if (lockImage)
        lockImage->SetActive(!show);
    if (thumbnailImage)
        thumbnailImage->gameObject()->SetActive(show);
    if (attackText)
        attackText->text = FormatFloat(float(attack));
    if (healthText)
        healthText->text = FormatFloat(float(health));
    if (playerNameText)
        playerNameText->text = playerName;
}

std::string PlayerScrollItem::FormatFloat(float value) { return FormatCardFigure(value); }

// Every reference Init writes through has to be listed here; one left out would not be redirected
// by this map, and filling a copy could then change the template's widget instead.
void PlayerScrollItem::RemapReferences(const kestrel::CloneMap& map)
{
    map.Remap(thumbnailImage);
    map.Remap(attackText);
    map.Remap(healthText);
    map.Remap(playerNameText);
    map.Remap(lockImage);
}

}  // namespace TovikKestrel
