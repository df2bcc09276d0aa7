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

    ~Physics() override;

    // Internal: called by Collider::Awake and by the collider's destructor.
    void Register(Collider* collider);
    void Forget(uint32_t slot) { alive[slot] = 0; }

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
    uint32_t collides[MAX_LAYERS];          // row per layer: bit b set when it collides with layer b
    std::vector<Contact> touching;          // sorted by key
    std::vector<Contact> spare;             // the list before, kept for its storage

    // The contact search. A collider on a layer that meets no layer is parked and not looked at
    // again until a watched object's layer is written, the matrix changes or the parked list has
    // grown; the others sit in the lane of their layer, in the sweep's order of the step before.
    struct Member {
        Collider* collider;                 // read only while its slot says it lives
        GameObject* owner;                  // never changes; alive while the collider is
        uint64_t id;                        // the collider's physics id: registration order
        uint32_t slot;                      // in alive
        const ColliderShape* shape;         // this step's, kept by the collider until it moves
        Bounds bounds;                      // this step's
    };
    // A flag per registered collider that its destructor clears, so that a step reads its
    // members' lives from one small array; a member's slot is given again once it has left.
    std::vector<uint8_t> alive;
    std::vector<uint32_t> freeSlots;
    Collider* Live(const Member& m) const { return alive[m.slot] ? m.collider : nullptr; }
    void Leave(const Member& m) { freeSlots.push_back(m.slot); }
    struct Lane {
        std::vector<Member> sorted;         // taking part: by left edge, registration order among equals
        std::vector<Member> aside;          // on this layer but taking no part (disabled, inactive)
    };
    static bool Before(const Member& a, const Member& b);
    // Places a member that takes part this step into its layer's lane.
    static void Place(Member& member, Collider* collider);
    void Enter(Lane& lane, Member&& member, Collider* collider);
    void Route(Member&& member);            // into its layer's lane or parked
    void LookAtParked();
    Lane lanes[MAX_LAYERS];
    uint32_t occupied = 0;                  // layers whose lane holds a member
    std::vector<Member> parked;
    size_t parkedLimit = 64;                // its size at which it is looked at (and pruned) next
    uint64_t parkedEpoch = 0;               // GameObject::LayerField::WatchedEpoch when it was last looked at
    bool matrixChanged = false;             // since parked was last looked at
    std::vector<Member> arriving;           // registered, or off their lane or parked, since the last sort into lanes
    struct Found {                          // a touching pair, before it is looked up among the known ones
        PairKey key;
        Collider *a, *b;
        bool trigger;
    };
    std::vector<Found> found;
    mutable std::vector<const Member*> scratch;   // a ray cast's colliders
    // Scratch of one step, kept for its storage.
    std::vector<Contact> ended, begun;
    std::vector<Event> events;
    std::vector<Handler> handlers[2];       // one event's receivers on each side
    uint64_t nextId = 1;
};

}  // namespace kestrel
