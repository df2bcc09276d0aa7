#include "engine/physics/Physics.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/core/GameObject.h"

namespace kestrel {
namespace {

uint32_t LayerBit(int layer)
{
    return layer >= 0 && layer < Physics::MAX_LAYERS ? (1u << layer) : 0u;   // bad layers match nothing
}

bool TakesPart(const Collider* c) { return c && c->isActiveAndEnabled(); }

}  // namespace

// The object's components that take contact callbacks, as GetComponents would list them.
void Physics::CollectHandlers(GameObject* object, std::vector<Handler>& out)
{
    out.clear();
    for (const auto& owned : object->Components())
        if (auto* h = dynamic_cast<CollisionHandler*>(owned.get()); h && !object->IsDoomed(owned.get()))
            out.push_back({Ref<Component>(owned.get()), h});
}

Physics::Physics(Engine& engine) : engine(engine)
{
    assert(!engine.System<Physics>() && "one Physics system per engine");
    std::fill(std::begin(collides), std::end(collides), ~0u);
    // Colliders that woke before the system was added.
    engine.ForEachObject([this](GameObject* o) {
        for (Collider* c : o->GetComponents<Collider>())
            if (c->HasAwoken())
                Register(c);
    });
}

void Physics::Register(Collider* collider)
{
    collider->physicsId = nextId++;
    colliders.push_back({Ref<Collider>(collider), collider->gameObject()});
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide)
{
    assert(layerA >= 0 && layerA < MAX_LAYERS && layerB >= 0 && layerB < MAX_LAYERS);
    if (collide) {
        collides[layerA] |= LayerBit(layerB);
        collides[layerB] |= LayerBit(layerA);
    } else {
        collides[layerA] &= ~LayerBit(layerB);
        collides[layerB] &= ~LayerBit(layerA);
    }
}

bool Physics::MeetsAnyLayer(int layer) const { return layer >= 0 && layer < MAX_LAYERS && collides[layer] != 0; }

bool Physics::GetLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= MAX_LAYERS)
        return false;
    return (collides[layerA] & LayerBit(layerB)) != 0;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit) const
{
    hit = {};
    Vector3 direction = ray.direction.Normalized();
    if (direction.SqrMagnitude() == 0 || !(maxDistance >= 0))
        return false;
    const uint32_t mask = uint32_t(layerMask);
    float limit = maxDistance;
    for (const Registered& r : colliders) {
        Collider* c = r.collider.Get();
        if (!TakesPart(c) || !(mask & LayerBit(c->gameObject()->layer)))
            continue;
        float t;
        Vector3 normal;
        // Strictly nearer only: of two colliders hit at the same distance the first registered wins.
        if (c->WorldShape().Raycast(ray.origin, direction, limit, t, normal) && (!hit.collider || t < limit)) {
            limit = t;
            hit = {c, ray.origin + direction * t, t, normal};
        }
    }
    return hit.collider != nullptr;
}

// The sweep's order: by the left edge, registration order among equals.
bool Physics::Before(const SweepKey& a, const SweepKey& b)
{
    return a.minX < b.minX || (!(b.minX < a.minX) && a.index < b.index);
}

void Physics::FindContacts()
{
    live.clear();
    uint32_t present = 0;   // layers with a collider in this step
    for (uint32_t bits = listed; bits; bits &= bits - 1)
        byLayer[std::countr_zero(bits)].clear();
    // Destroyed colliders leave the list here, the others keep their order.
    size_t kept = 0;
    for (size_t k = 0; k < colliders.size(); ++k) {
        Collider* c = colliders[k].collider.Get();
        if (!c)
            continue;
        if (kept != k)
            colliders[kept] = std::move(colliders[k]);
        // The layer from the object itself: a collider on a layer that meets nothing is not read.
        const GameObject* owner = colliders[kept++].owner;
        const int layer = owner->layer;
        if (!MeetsAnyLayer(layer) || !TakesPart(c))
            continue;
        const ColliderShape& shape = c->PlacedShape();
        const Bounds bounds = shape.WorldBounds();
        byLayer[layer].push_back({bounds.min.x, uint32_t(live.size())});
        present |= LayerBit(layer);
        live.push_back({c, &shape, bounds, owner});
    }
    colliders.erase(colliders.begin() + std::ptrdiff_t(kept), colliders.end());
    listed = present;

    // Sweep and prune along x, one layer against each layer it meets, so that pairs the matrix rules
    // out are never looked at. Every pair is tested with the earlier of the two in the sweep's order
    // first, as one sweep over all colliders would.
    auto test = [this](const LiveCollider& first, const LiveCollider& second) {
        // Colliders of one object never touch each other [ours].
        if (first.owner == second.owner)
            return;
        if (!first.bounds.Overlaps(second.bounds) || !first.shape->Overlaps(*second.shape))
            return;
        Collider* a = first.collider;
        Collider* b = second.collider;
        if (a->physicsId > b->physicsId)
            std::swap(a, b);
        found.push_back({{a->physicsId, b->physicsId}, a, b, a->isTrigger || b->isTrigger});
    };
    for (uint32_t bits = present; bits; bits &= bits - 1) {
        std::vector<SweepKey>& keys = byLayer[std::countr_zero(bits)];
        std::sort(keys.begin(), keys.end(), [](const SweepKey& a, const SweepKey& b) { return Before(a, b); });
    }
    found.clear();
    for (uint32_t ls = present; ls; ls &= ls - 1) {
        const int l = std::countr_zero(ls);
        const std::vector<SweepKey>& one = byLayer[l];
        // The layers it meets from itself upward, so that each pair of layers is swept once.
        for (uint32_t ms = present & collides[l] & ~(LayerBit(l) - 1); ms; ms &= ms - 1) {
            const int m = std::countr_zero(ms);
            if (m == l) {
                for (size_t i = 0; i < one.size(); ++i) {
                    const LiveCollider& first = live[one[i].index];
                    for (size_t j = i + 1; j < one.size() && one[j].minX <= first.bounds.max.x; ++j)
                        test(first, live[one[j].index]);
                }
                continue;
            }
            // Two sorted lists walked as one: whichever comes next meets the other list's
            // colliders from its head on.
            const std::vector<SweepKey>& other = byLayer[m];
            size_t i = 0, j = 0;
            while (i < one.size() && j < other.size()) {
                const bool ownFirst = Before(one[i], other[j]);
                const std::vector<SweepKey>& from = ownFirst ? one : other;
                const std::vector<SweepKey>& against = ownFirst ? other : one;
                size_t& at = ownFirst ? i : j;
                const LiveCollider& first = live[from[at].index];
                for (size_t k = ownFirst ? j : i; k < against.size() && against[k].minX <= first.bounds.max.x; ++k)
                    test(first, live[against[k].index]);
                ++at;
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
}

void Physics::FixedStep()
{
    FindContacts();

    // Every event of the step is collected before any callback runs, so callbacks never see the
    // pair lists half updated. Both lists are in key order: one walk splits them into the contacts
    // that ended, those that go on (their handles move over) and those that began.
    std::vector<Contact> now;
    now.swap(spare);   // last step's list, emptied: its storage is reused
    now.clear();
    ended.clear();
    begun.clear();
    auto old = touching.begin();
    for (const Found& f : found) {
        for (; old != touching.end() && old->key < f.key; ++old)
            ended.push_back(std::move(*old));
        if (old != touching.end() && old->key == f.key) {
            now.push_back(std::move(*old));
            now.back().trigger = f.trigger;
            ++old;
        } else {
            now.push_back({f.key, Ref<Collider>(f.a), Ref<Collider>(f.b), f.trigger});
            begun.push_back(now.back());
        }
    }
    for (; old != touching.end(); ++old)
        ended.push_back(std::move(*old));
    found.clear();

    events.clear();
    for (Contact& c : ended)
        // A contact ends with a callback only when both colliders still take part; one that was
        // destroyed, disabled or deactivated ends it silently [ours].
        if (TakesPart(c.a.Get()) && TakesPart(c.b.Get()))
            events.push_back({Phase::End, std::move(c)});
    for (Contact& c : begun)
        events.push_back({Phase::Begin, std::move(c)});
    ended.clear();
    begun.clear();
    touching.swap(now);
    spare = std::move(now);   // the list before, its handles let go of
    spare.clear();

    // By index: the callbacks cannot add events, but the list is this object's own.
    for (size_t i = 0; i < events.size(); ++i)
        Deliver(events[i]);
    events.clear();   // lets go of the colliders' handles
}

void Physics::Deliver(const Event& event)
{
    const Contact& contact = event.contact;
    // An earlier callback of this step may have disabled, deactivated or destroyed one side: the
    // event is dropped, and a dropped beginning is forgotten so that it can begin again [ours].
    if (!TakesPart(contact.a.Get()) || !TakesPart(contact.b.Get())) {
        if (event.phase == Phase::Begin) {
            auto it = std::lower_bound(touching.begin(), touching.end(), contact,
                                       [](const Contact& x, const Contact& y) { return x.key < y.key; });
            if (it != touching.end() && it->key == contact.key)
                touching.erase(it);
        }
        return;
    }
    // Both sides' handler lists are taken before the first call.
    CollectHandlers(contact.a->gameObject(), handlers[0]);
    CollectHandlers(contact.b->gameObject(), handlers[1]);
    const Ref<Collider>* sides[2][2] = {{&contact.a, &contact.b}, {&contact.b, &contact.a}};
    for (int side = 0; side < 2; ++side) {
        for (const Handler& h : handlers[side]) {
            Collider* self = sides[side][0]->Get();
            Collider* other = sides[side][1]->Get();
            if (!self || !other)
                return;   // destroyed outright by a callback; nothing left to report
            if (!h.component)
                continue;
            if (contact.trigger) {
                if (event.phase == Phase::Begin)
                    h.handler->OnTriggerEnter(*other);
                else
                    h.handler->OnTriggerExit(*other);
            } else {
                Collision collision{other, other->gameObject(), self};
                if (event.phase == Phase::Begin)
                    h.handler->OnCollisionEnter(collision);
                else
                    h.handler->OnCollisionExit(collision);
            }
        }
    }
}

}  // namespace kestrel
