#pragma once
// A piece of behaviour on a scene object. The engine calls, in order: Awake (when added, or at the
// object's first activation), Start (before the first Update, once enabled), Update / LateUpdate /
// FixedUpdate each frame while enabled and active, OnDestroy at the actual destruction.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace kestrel {

class Engine;
class GameObject;
class Transform;
class Component;

// Maps objects of a copied hierarchy to their copies, so that a copy's references to its own parts
// point into the copy.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    virtual GameObject* MapObject(GameObject* original) const = 0;
    virtual Component* MapComponent(Component* original) const = 0;
    template <class T>
    void Remap(Ref<T>& ref) const
    {
        if (T* t = ref.Get()) {
            if constexpr (std::is_base_of_v<GameObject, T>)
                ref = Ref<T>(static_cast<T*>(MapObject(t)));
            else
                ref = Ref<T>(static_cast<T*>(MapComponent(t)));
        }
    }
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other), isEnabled(other.isEnabled) {}
    ~Component() override = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}

    // A copy for Instantiate; RemapReferences then points references into the copied hierarchy.
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void RemapReferences(const CloneMap&) {}

    GameObject* gameObject() const { return owner; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    // Enabled, on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this component; does nothing on an inactive object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    bool HasAwoken() const { return awoken; }
    bool HasStarted() const { return started; }

    // Which per-frame hooks a class overrides; the frame passes skip the others.
    enum FrameHook : unsigned { UPDATE = 1, LATE_UPDATE = 2, FIXED_UPDATE = 4 };
    virtual unsigned FrameHooks() const { return UPDATE | LATE_UPDATE | FIXED_UPDATE; }

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    unsigned hooks = UPDATE | LATE_UPDATE | FIXED_UPDATE;   // FrameHooks(), taken when registered
    uint64_t order = 0;   // creation order: components run in it within each pass
};

// Gives a component class its Clone() through its copy constructor.
template <class Derived, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    unsigned FrameHooks() const override
    {
        using Hook = void (Component::*)();
        unsigned m = 0;
        if constexpr (!std::is_same_v<decltype(&Derived::Update), Hook>)
            m |= Component::UPDATE;
        if constexpr (!std::is_same_v<decltype(&Derived::LateUpdate), Hook>)
            m |= Component::LATE_UPDATE;
        if constexpr (!std::is_same_v<decltype(&Derived::FixedUpdate), Hook>)
            m |= Component::FIXED_UPDATE;
        return m;
    }
};

}  // namespace kestrel
