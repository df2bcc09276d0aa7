#pragma once
// The unit catalogue as designers write it in assets/gamedata.json: templates, looks, movement
// and animation timing. Plain data, loaded and validated once at start; nothing here is live.
#include <filesystem>

#include "engine/core/Color.h"
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TovikKestrel {

using Color = kestrel::Color;   // each channel in [0, 1]

// Drawn by the renderer, which adds the side colour; the look carries the character's own palette.
struct UnitLook {
    Color body;
    Color accent;
    std::string shape;   // e.g. "knight", "archer"; never empty
    float size;          // > 0
};

struct AnimClip {
    std::string name;                                      // unique within its template
    float length;                                          // seconds, > 0
    bool loop;                                             // false only for "die"
    std::vector<std::pair<std::string, float>> events;     // name and time in (0, length]
};

enum class UnitType { SHOOTER = 0, ATTACKER = 1 };

struct UnitTemplateData {
    int id;                  // unique across the catalogue
    std::string name;
    UnitType type;
    int level;               // per type the levels run 1..N, each once
    UnitLook look;
    float agentSpeed, agentAcceleration, agentRadius, agentStoppingDistance;
    float shootRange;        // shooters; 0 for attackers unless given
    float projectileSpeed;   // shooters; 0 for attackers unless given
    float attackRange;       // melee reach in board units; attackers, 0 for shooters unless given
    float scale;
    std::vector<AnimClip> clips;   // always "idle", "run", "die" and "attack" or "shoot"

    const AnimClip* FindClip(std::string_view clipName) const;   // null when absent
};

struct SkyLook {
    Color top, horizon, bottom;
};

struct BackgroundLook {
    Color ground;
    Color accent;
    std::string pattern;
};

struct GameDataAsset {
    std::vector<UnitTemplateData> playerTemplates;
    int default_shooter_id;     // names a SHOOTER template
    int default_attacker_id;    // names an ATTACKER template
    std::optional<UnitLook> shooter_icon, attacker_icon;
    std::optional<BackgroundLook> SceneBackgroundTemplate;
    std::optional<SkyLook> skyboxMaterial;
    Color bannerColor;
    Color DirectionalLightColor;

    const UnitTemplateData* FindTemplate(int id) const;   // linear; null when absent
    const UnitTemplateData* FindTemplate(UnitType type, int level) const;
};

// Exactly one of the two is set: the data, or an error naming the entry and the field.
struct GameDataLoadResult {
    std::optional<GameDataAsset> data;
    std::string error;
};

GameDataLoadResult LoadGameData(const std::string& jsonText);
// Errors are prefixed with the path.
GameDataLoadResult LoadGameDataFile(const std::filesystem::path& path);

// First existing file among exeDir/../assets, exeDir/assets, the source tree's assets and the
// installed data folder; the beside-binary places are skipped when exeDir is empty.
std::optional<std::filesystem::path> FindAsset(const std::string& fileName,
                                               const std::filesystem::path& exeDir);

}  // namespace TovikKestrel
