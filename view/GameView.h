#pragma once
// Draws one frame of the running game: the sky, the ground and the board through the main camera,
// the units, projectiles, health bars and damage numbers back to front, then the interface and the
// particle effects over it. Reads the game and changes nothing in it; the little it remembers
// (when a unit was last struck) is its own.
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/ParticleSystem.h"
#include "view/InterfaceView.h"

namespace kestrel {
class Camera;
}

namespace TovikKestrel {
class GameManager;
class Player;
}

namespace TovikKestrel::view {

class GameView {
public:
    explicit GameView(kestrel::Engine& engine) : engine(engine), interface(engine) {}
    void Draw(kestrel::Painter& painter);

    static constexpr float HIT_FLASH_SECONDS = 0.18f;   // game time a struck unit flashes

private:
    // One thing of the world drawn in depth order; the pointer that goes with its kind is set.
    struct Item {
        enum class Kind { Unit, Projectile, Tree, BackgroundTree };   // a background tree is drawn already
        float depth;                                 // farther first
        Kind kind;
        kestrel::Vector3 at;
        const Player* unit = nullptr;                // a unit's
        const kestrel::GameObject* shot = nullptr;   // a projectile's
    };
    struct HitMemory {
        kestrel::Ref<Player> unit;   // the unit this entry is about (an address may be reused)
        int health = 0;
        double seenAt = -1;     // game time of the sample in health
        double struckAt = -1;
    };

    void DrawSplash(kestrel::Painter& p);
    void DrawSky(kestrel::Painter& p, const GameManager* gm);
    void DrawWorld(kestrel::Painter& p, GameManager& gm, const kestrel::Camera& camera);
    void DrawGround(kestrel::Painter& p);
    void DrawBoard(kestrel::Painter& p, GameManager& gm);
    void DrawUnit(kestrel::Painter& p, const Player& unit, kestrel::Vector3 at);
    void DrawProjectile(kestrel::Painter& p, const kestrel::GameObject& shot, kestrel::Vector3 at);
    void DrawTree(kestrel::Painter& p, kestrel::Vector3 at);
    void DrawUnitOverlay(kestrel::Painter& p, const Player& unit);
    void DrawParticles(kestrel::Painter& p);
    float HitFlash(const Player& unit);
    // A flat polygon of world points, clipped at the camera's near plane; nothing when behind it.
    void FillWorld(kestrel::Painter& p, const kestrel::Vector3* points, int count, kestrel::Color color,
                   kestrel::Painter::Edge edge = kestrel::Painter::Edge::Smooth);
    float PixelsPerUnit(float depth) const;
    kestrel::Rect ScreenBox(const Item& item) const;
    kestrel::Color Lit(kestrel::Color c) const;

    kestrel::Engine& engine;
    InterfaceView interface;
    const kestrel::Camera* camera = nullptr;   // for the frame being drawn
    kestrel::Color light{1, 1, 1, 1};
    std::unordered_map<const Player*, HitMemory> hits;
    std::vector<Item> items;
    std::vector<kestrel::Rect> drawnBoxes;   // of the items drawn over the background
    std::vector<kestrel::Vector3> clipIn, clipOut;
    std::vector<kestrel::Vector2> screen;
    std::vector<kestrel::ParticleSystem::Particle> particles;
};

}  // namespace TovikKestrel::view
