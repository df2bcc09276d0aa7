#pragma once
// The engine's physics: 32 layers with a symmetric collision matrix, ray casts by layer mask, and
// contacts between colliders found after each fixed step. One per engine: engine.AddSystem<Physics>(engine).
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionHandler.h"
#include "engine/physics/Ray.h"

namespace kestrel {

struct RaycastHit {
    Collider* collider = nullptr;   // null on a miss
    Vector3 point;
    float distance = 0;             // along the ray's unit direction
    Vector3 normal;                 // unit surface normal at the point, facing the ray
};

class Physics : public EngineSystem {
public:
    static constexpr int MAX_LAYERS = 32;
    static constexpr int ALL_LAYERS = -1;   // every bit set
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    explicit Physics(Engine& engine);

    // Symmetric; every pair of layers collides until told otherwise [doc].
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;
    // Whether the layer makes contacts with any layer; colliders on one that does not are skipped
    // by the contact search (the board's cells, the drag surface).
    bool MeetsAnyLayer(int layer) const;

    // The nearest hit within maxDistance among enabled colliders of active objects whose layer bit
    // is in layerMask; a collider containing the origin is not hit [doc]. Matrix not consulted.
    // Costs one shape test per registered collider.
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit) const;

    // Finds this step's overlapping pairs, then delivers the contacts that began or ended.
    void FixedStep() override;

    // Pairs touching as of the last step; for tests and debugging views.
    int ContactCount() const { return int(touching.size()); }

    // Internal: called by Collider::Awake.
    void Register(Collider* collider);

private:
    using PairKey = std::pair<uint64_t, uint64_t>;   // physics ids, lower first
    struct Contact {
        PairKey key;
        Ref<Collider> a, b;
        bool trigger;
    };
    enum class Phase { Begin, End };
    struct Event {
        Phase phase;
        Contact contact;
    };
    struct Handler {
        Ref<Component> component;   // checked before each call: an earlier callback may destroy it
        CollisionHandler* handler;
    };
    void CollectHandlers(GameObject* object, std::vector<Handler>& out);

    // This step's touching pairs into found, in key order; destroyed colliders leave the list.
    void FindContacts();
    void Deliver(const Event& event);

    Engine& engine;
    struct Registered {
        Ref<Collider> collider;             // reads as none once destroyed
        const GameObject* owner;            // never changes; alive while the collider is
    };
    std::vector<Registered> colliders;      // registration order
    uint32_t collides[MAX_LAYERS];          // row per layer: bit b set when it collides with layer b
    std::vector<Contact> touching;          // sorted by key
    std::vector<Contact> spare;             // the list before, kept for its storage
    struct LiveCollider {                   // this step's colliders, for the sweep
        Collider* collider;
        const ColliderShape* shape;         // kept by the collider until it moves
        Bounds bounds;
        const GameObject* owner;
    };
    std::vector<LiveCollider> live;         // registration order
    struct SweepKey {                       // sorted in place of the colliders themselves
        float minX;
        uint32_t index;                     // into live, which is in registration order
    };
    static bool Before(const SweepKey& a, const SweepKey& b);
    std::vector<SweepKey> byLayer[MAX_LAYERS];   // this step's colliders of each layer, in the sweep's order
    uint32_t listed = 0;                    // the layers whose lists hold last step's colliders
    struct Found {                          // a touching pair, before it is looked up among the known ones
        PairKey key;
        Collider *a, *b;
        bool trigger;
    };
    std::vector<Found> found;
    // Scratch of one step, kept for its storage.
    std::vector<Contact> ended, begun;
    std::vector<Event> events;
    std::vector<Handler> handlers[2];       // one event's receivers on each side
    uint64_t nextId = 1;
};

}  // namespace kestrel
