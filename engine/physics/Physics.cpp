#include "engine/physics/Physics.h"

#include <algorithm>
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
    colliders.emplace_back(collider);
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
    for (const Ref<Collider>& ref : colliders) {
        Collider* c = ref.Get();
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

void Physics::PruneDestroyed()
{
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [](const Ref<Collider>& r) { return !r; }),
                    colliders.end());
}

void Physics::FindContacts(std::vector<Contact>& out)
{
    live.clear();
    sweep.clear();
    for (const Ref<Collider>& ref : colliders)
        if (Collider* c = ref.Get(); c && MeetsAnyLayer(c->gameObject()->layer) && TakesPart(c)) {
            const ColliderShape& shape = c->PlacedShape();
            const int layer = c->gameObject()->layer;
            sweep.push_back({0, uint32_t(live.size())});
            live.push_back({c, &shape, shape.WorldBounds(), c->gameObject(), LayerBit(layer), collides[layer]});
            sweep.back().minX = live.back().bounds.min.x;
        }
    // Sweep and prune along x; registration order among equals, so the pairs are met in the same
    // order on every run.
    std::sort(sweep.begin(), sweep.end(), [](const SweepKey& a, const SweepKey& b) {
        return a.minX < b.minX || (!(b.minX < a.minX) && a.index < b.index);
    });
    for (size_t i = 0; i < sweep.size(); ++i) {
        const LiveCollider& first = live[sweep[i].index];
        for (size_t j = i + 1; j < sweep.size() && sweep[j].minX <= first.bounds.max.x; ++j) {
            const LiveCollider& second = live[sweep[j].index];
            if (!(first.meets & second.layerBit))
                continue;
            // Colliders of one object never touch each other [ours].
            if (first.owner == second.owner)
                continue;
            if (!first.bounds.Overlaps(second.bounds) || !first.shape->Overlaps(*second.shape))
                continue;
            Collider* a = first.collider;
            Collider* b = second.collider;
            if (a->physicsId > b->physicsId)
                std::swap(a, b);
            out.push_back({{a->physicsId, b->physicsId}, Ref<Collider>(a), Ref<Collider>(b),
                           a->isTrigger || b->isTrigger});
        }
    }
    std::sort(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
}

void Physics::FixedStep()
{
    PruneDestroyed();
    std::vector<Contact> now;
    now.swap(spare);   // last step's list, emptied: its storage is reused
    now.clear();
    FindContacts(now);

    // Every event of the step is collected before any callback runs, so callbacks never see the
    // pair lists half updated.
    events.clear();
    auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
    ended.clear();
    std::set_difference(touching.begin(), touching.end(), now.begin(), now.end(), std::back_inserter(ended), byKey);
    for (Contact& c : ended)
        // A contact ends with a callback only when both colliders still take part; one that was
        // destroyed, disabled or deactivated ends it silently [ours].
        if (TakesPart(c.a.Get()) && TakesPart(c.b.Get()))
            events.push_back({Phase::End, std::move(c)});
    begun.clear();
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(), std::back_inserter(begun), byKey);
    for (Contact& c : begun)
        events.push_back({Phase::Begin, std::move(c)});
    spare = std::move(touching);
    touching = std::move(now);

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
