#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace kestrel {

GameObject::GameObject(Engine& engine, std::string name) : name(std::move(name)), eng(&engine) {}

GameObject::~GameObject()
{
    // Components go first: their handles read as none before the object's own.
    components.clear();
    eng->KeepName(name);
}

Component* GameObject::Attach(std::unique_ptr<Component> component)
{
    Component* c = component.get();
    c->owner = this;
    if (components.capacity() == 0)
        components.reserve(4);   // most objects get a few, one after another: one allocation for them
    components.push_back(std::move(component));
    eng->RegisterComponent(c);
    if (eng->DeferringAwake())
        eng->QueueAwake(this);
    else if (activeInHierarchy())
        AwakePending();
    return c;
}

bool GameObject::IsDoomed(const Component* c) const
{
    return !doomedComponents.empty() &&
           std::find(doomedComponents.begin(), doomedComponents.end(), c) != doomedComponents.end();
}

bool GameObject::ComputeActiveInHierarchy() const
{
    const uint64_t epoch = hierarchyEpoch.load(std::memory_order_relaxed);
    // The parent's answer is kept in the same epoch, so a pass over a whole scene after a change
    // walks each chain once, not once per object.
    const Transform* parent = xf.parent();
    const bool active = isActive && (!parent || parent->gameObject()->activeInHierarchy());
    activeEpoch = epoch;
    activeCached = active;
    return active;
}

bool GameObject::SurvivesLoads() const
{
    const Transform* t = &xf;
    while (t->parent())
        t = t->parent();
    return t->gameObject()->survivesLoads;
}

void GameObject::AwakePending()
{
    if (eng->DeferringAwake()) {
        eng->QueueAwake(this);
        return;
    }
    // Index loop: an Awake may add components to this object.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->awoken)
            continue;
        Wake(c);
        if (!activeInHierarchy())
            return;   // the hook deactivated us; the rest wakes at the next activation
    }
}

void GameObject::Wake(Component* c)
{
    c->awoken = true;
    eng->WokeForStart(c);
    c->Awake();
    if (c->isEnabled && activeInHierarchy())
        c->OnEnable();
}

void GameObject::Activated()
{
    if (!isActive)
        return;
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->awoken && c->isEnabled)
            c->OnEnable();
    }
    AwakePending();
    std::vector<Transform*> kids = xf.children();
    for (Transform* child : kids)
        child->gameObject()->Activated();
}

void GameObject::Deactivated()
{
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        eng->routines().KillOwnedBy(c);
        if (c->awoken && c->isEnabled)
            c->OnDisable();
    }
    std::vector<Transform*> kids = xf.children();
    for (Transform* child : kids)
        if (child->gameObject()->isActive)
            child->gameObject()->Deactivated();
}

void GameObject::SetActive(bool value)
{
    if (value == isActive)
        return;
    const bool wasActive = activeInHierarchy();
    isActive = value;
    const Transform* parent = xf.parent();
    const bool nowActive = value && (!parent || parent->gameObject()->activeInHierarchy());
    if (wasActive == nowActive)
        return;   // under an inactive parent: no one's answer changes, every kept one holds
    HierarchyChanged();
    if (wasActive && !nowActive) {
        Deactivated();
    } else if (!wasActive && nowActive) {
        eng->Activated();
        Activated();
    }
}

}  // namespace kestrel
