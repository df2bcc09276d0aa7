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
    uint32_t slot = uint32_t(alive.size());
    if (freeSlots.empty()) {
        alive.push_back(1);
    } else {
        slot = freeSlots.back();
        freeSlots.pop_back();
        alive[slot] = 1;
    }
    collider->registration.physics = this;
    collider->registration.slot = slot;
    arriving.push_back({collider, collider->gameObject(), collider->physicsId, slot, nullptr, {}});
}

Physics::~Physics()
{
    // The colliders that outlive the system must not tell it of their end.
    auto release = [this](const std::vector<Member>& list) {
        for (const Member& m : list)
            if (Collider* c = Live(m))
                c->registration.physics = nullptr;
    };
    for (const Lane& lane : lanes) {
        release(lane.sorted);
        release(lane.aside);
    }
    release(parked);
    release(arriving);
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide)
{
    assert(layerA >= 0 && layerA < MAX_LAYERS && layerB >= 0 && layerB < MAX_LAYERS);
    matrixChanged = true;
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
    // Every registered collider is in one lane, parked or arriving; in registration order here.
    scratch.clear();
    for (uint32_t bits = occupied; bits; bits &= bits - 1) {
        const Lane& lane = lanes[std::countr_zero(bits)];
        for (const Member& m : lane.sorted)
            scratch.push_back(&m);
        for (const Member& m : lane.aside)
            scratch.push_back(&m);
    }
    for (const std::vector<Member>* list : {&parked, &arriving})
        for (const Member& m : *list)
            scratch.push_back(&m);
    std::sort(scratch.begin(), scratch.end(), [](const Member* a, const Member* b) { return a->id < b->id; });
    for (const Member* m : scratch) {
        Collider* c = Live(*m);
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
bool Physics::Before(const Member& a, const Member& b)
{
    return a.bounds.min.x < b.bounds.min.x || (!(b.bounds.min.x < a.bounds.min.x) && a.id < b.id);
}

// A member's shape and bounds as its collider stands now.
void Physics::Place(Member& member, Collider* collider)
{
    member.shape = &collider->PlacedShape();
    member.bounds = collider->PlacedBounds();
}

void Physics::Enter(Lane& lane, Member&& member, Collider* collider)
{
    Place(member, collider);
    lane.sorted.push_back(std::move(member));
}

void Physics::Route(Member&& member)
{
    Collider* c = Live(member);
    if (!c) {
        Leave(member);
        return;
    }
    const int layer = member.owner->layer;
    if (!MeetsAnyLayer(layer)) {
        member.owner->layer.Watch();   // a new layer brings it back
        parked.push_back(std::move(member));
        return;
    }
    Lane& lane = lanes[layer];
    occupied |= LayerBit(layer);
    if (TakesPart(c))
        Enter(lane, std::move(member), c);
    else
        lane.aside.push_back(std::move(member));
}

void Physics::LookAtParked()
{
    size_t kept = 0;
    for (size_t k = 0; k < parked.size(); ++k) {
        Member& m = parked[k];
        if (!Live(m)) {
            Leave(m);
            continue;
        }
        if (MeetsAnyLayer(m.owner->layer)) {
            arriving.push_back(std::move(m));
            continue;
        }
        if (kept != k)
            parked[kept] = std::move(m);
        ++kept;
    }
    parked.erase(parked.begin() + std::ptrdiff_t(kept), parked.end());
    parkedLimit = std::max<size_t>(64, 2 * parked.size());
    parkedEpoch = GameObject::LayerField::WatchedEpoch();
    matrixChanged = false;
}

void Physics::FindContacts()
{
    if (matrixChanged || parkedEpoch != GameObject::LayerField::WatchedEpoch() || parked.size() >= parkedLimit)
        LookAtParked();
    // Each lane: the destroyed leave, those whose object's layer changed (or whose layer no longer
    // meets any) are routed again, those that take no part step aside and those that take part
    // again come back; the others are placed where their transforms put them now.
    for (uint32_t bits = occupied; bits; bits &= bits - 1) {
        const int l = std::countr_zero(bits);
        Lane& lane = lanes[l];
        const bool meets = collides[l] != 0;
        std::vector<Member>& sorted = lane.sorted;
        const size_t stayed = sorted.size();   // those after it come back from aside, placed
        size_t kept = 0;
        for (size_t k = 0; k < lane.aside.size(); ++k) {
            Member& m = lane.aside[k];
            Collider* c = Live(m);
            if (!c) {
                Leave(m);
                continue;
            }
            if (m.owner->layer != l || !meets)
                arriving.push_back(std::move(m));
            else if (TakesPart(c))
                Enter(lane, std::move(m), c);
            else if (kept++ != k)
                lane.aside[kept - 1] = std::move(m);
        }
        lane.aside.erase(lane.aside.begin() + std::ptrdiff_t(kept), lane.aside.end());
        kept = 0;
        for (size_t k = 0; k < sorted.size(); ++k) {
            Member& m = sorted[k];
            if (k < stayed) {
                Collider* c = Live(m);
                if (!c) {
                    Leave(m);
                    continue;
                }
                if (m.owner->layer != l || !meets) {
                    arriving.push_back(std::move(m));
                    continue;
                }
                if (!TakesPart(c)) {
                    lane.aside.push_back(std::move(m));
                    continue;
                }
                Place(m, c);
            }
            if (kept != k)
                sorted[kept] = std::move(m);
            ++kept;
        }
        sorted.erase(sorted.begin() + std::ptrdiff_t(kept), sorted.end());
    }
    for (Member& m : arriving)
        Route(std::move(m));
    arriving.clear();

    // Each lane into the sweep's order. From the order of the step before, an insertion sort moves
    // few; a left edge that is not a number breaks the order's rules, and then the lane is sorted
    // as one sort of this step's colliders in registration order would sort it.
    uint32_t present = 0;   // layers with a collider taking part in this step
    for (uint32_t bits = occupied; bits; bits &= bits - 1) {
        const int l = std::countr_zero(bits);
        std::vector<Member>& sorted = lanes[l].sorted;
        if (sorted.empty()) {
            if (lanes[l].aside.empty())
                occupied &= ~LayerBit(l);
            continue;
        }
        present |= LayerBit(l);
        bool number = true;
        for (const Member& m : sorted)
            number &= m.bounds.min.x == m.bounds.min.x;
        if (!number) {
            std::sort(sorted.begin(), sorted.end(), [](const Member& a, const Member& b) { return a.id < b.id; });
            std::sort(sorted.begin(), sorted.end(), Before);
            continue;
        }
        for (size_t i = 1; i < sorted.size(); ++i) {
            if (!Before(sorted[i], sorted[i - 1]))
                continue;
            Member moving = std::move(sorted[i]);
            size_t j = i;
            for (; j > 0 && Before(moving, sorted[j - 1]); --j)
                sorted[j] = std::move(sorted[j - 1]);
            sorted[j] = std::move(moving);
        }
    }

    // Sweep and prune along x, one layer against each layer it meets, so that pairs the matrix rules
    // out are never looked at. Every pair is tested with the earlier of the two in the sweep's order
    // first, as one sweep over all colliders would.
    auto test = [this](const Member& first, const Member& second) {
        // Colliders of one object never touch each other [ours].
        if (first.owner == second.owner)
            return;
        if (!first.bounds.Overlaps(second.bounds) || !first.shape->Overlaps(*second.shape))
            return;
        const bool trigger = first.collider->isTrigger || second.collider->isTrigger;
        if (first.id < second.id)
            found.push_back({{first.id, second.id}, first.collider, second.collider, trigger});
        else
            found.push_back({{second.id, first.id}, second.collider, first.collider, trigger});
    };
    found.clear();
    for (uint32_t ls = present; ls; ls &= ls - 1) {
        const int l = std::countr_zero(ls);
        const Member* one = lanes[l].sorted.data();
        const size_t ones = lanes[l].sorted.size();
        // The layers it meets from itself upward, so that each pair of layers is swept once.
        for (uint32_t ms = present & collides[l] & ~(LayerBit(l) - 1); ms; ms &= ms - 1) {
            const int m = std::countr_zero(ms);
            if (m == l) {
                for (size_t i = 0; i < ones; ++i) {
                    const Member& first = one[i];
                    const float reach = first.bounds.max.x;
                    for (size_t j = i + 1; j < ones && one[j].bounds.min.x <= reach; ++j)
                        test(first, one[j]);
                }
                continue;
            }
            // Two sorted lists walked as one: whichever comes next meets the other list's
            // colliders from its head on.
            const Member* other = lanes[m].sorted.data();
            const size_t others = lanes[m].sorted.size();
            size_t i = 0, j = 0;
            while (i < ones && j < others) {
                if (Before(one[i], other[j])) {
                    const Member& first = one[i++];
                    const float reach = first.bounds.max.x;
                    for (size_t k = j; k < others && other[k].bounds.min.x <= reach; ++k)
                        test(first, other[k]);
                } else {
                    const Member& first = other[j++];
                    const float reach = first.bounds.max.x;
                    for (size_t k = i; k < ones && one[k].bounds.min.x <= reach; ++k)
                        test(first, one[k]);
                }
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
        return x.key.first < y.key.first || (x.key.first == y.key.first && x.key.second < y.key.second);
    });
}

void Physics::FixedStep()
{
    FindContacts();

    // Most steps touch the same pairs as the step before: nothing begins or ends.
    if (found.size() == touching.size() &&
        std::equal(found.begin(), found.end(), touching.begin(), [](const Found& f, const Contact& c) { return f.key == c.key; })) {
        for (size_t i = 0; i < found.size(); ++i)
            touching[i].trigger = found[i].trigger;
        found.clear();
        return;
    }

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
