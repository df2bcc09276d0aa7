#pragma once
// Builds unit templates from their catalogue entries: the stand-in for the designer's prefabs. A
// unit is its figure, its agent, its animation controller with the catalogue's clips, a capsule
// collider, a canvas with health bar and floating text, and for shooters a projectile template.
namespace kestrel {
class Engine;
class GameObject;
}

namespace TovikKestrel {

struct UnitTemplateData;

class UnitFactory {
public:
    static constexpr float CANVAS_HEIGHT = 2.1f;   // the health bar floats this high over the unit

    // The template object under parent; for a shooter its projectile template goes under parent too.
    static kestrel::GameObject* BuildTemplate(kestrel::Engine& engine, const UnitTemplateData& data,
                                              kestrel::GameObject* parent);
    static kestrel::GameObject* BuildProjectileTemplate(kestrel::Engine& engine, const UnitTemplateData& data,
                                                        kestrel::GameObject* parent);
};

}  // namespace TovikKestrel
