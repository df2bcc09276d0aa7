#pragma once
// A piece of behaviour on a scene object. The engine calls, in order: Awake (when added, or at the
// object's first activation), Start (before the first Update, once enabled), Update / LateUpdate /
// FixedUpdate each frame while enabled and active, OnDestroy at the actual destruction.
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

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
    Component(const Component& other) : Object(other), isEnabled(other.isEnabled), asked(other.asked) {}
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
    // The frame hooks this component asks for, among those its class overrides: all of them until
    // it says otherwise. One with nothing to do in a hook for a while (until a change it is told
    // of) stops asking for it, and costs its pass nothing, and asks again when told. Like enabling,
    // asking again is seen by a pass when it reaches the component's place in creation order.
    void AskForFrameHooks(unsigned wanted);
    unsigned AskedFrameHooks() const { return asked; }

    // A small number per concrete class, taken at its first use in the process; 0 for a class
    // without one (ComponentCast then always asks the language).
    virtual size_t ClassSlot() const { return 0; }
    static size_t NextClassSlot();

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    unsigned hooks = UPDATE | LATE_UPDATE | FIXED_UPDATE;   // FrameHooks(), taken when registered
    unsigned asked = UPDATE | LATE_UPDATE | FIXED_UPDATE;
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
    size_t ClassSlot() const override
    {
        static const size_t slot = Component::NextClassSlot();
        return slot;
    }
};

// dynamic_cast<T*>(component), with the answer kept per concrete class: whether a class converts to
// T (and where T sits in it) is the same for every object of that class, and lookups by type
// (GetComponent) ask it for every component of an object, most of which are not a T. The first
// object of each class still asks dynamic_cast; a class that shares its slot with its base (derived
// without Behaviour) is told apart by its type and always asks. Kept per thread, as engines may run
// side by side.
template <class T>
T* ComponentCast(Component* component)
{
    if constexpr (std::is_same_v<T, Component>) {
        return component;
    } else {
        const size_t slot = component ? component->ClassSlot() : 0;
        if (slot == 0)
            return dynamic_cast<T*>(component);
        struct Verdict {
            const std::type_info* type = nullptr;   // the class the verdict is about; none yet
            bool converts = false;
            std::ptrdiff_t offset = 0;              // of the T within the object, for a T beside Component
        };
        static thread_local std::vector<Verdict> verdicts;   // by class slot
        if (slot >= verdicts.size())
            verdicts.resize(slot + 1);
        Verdict& v = verdicts[slot];
        const std::type_info* type = &typeid(*component);
        if (v.type != type) {
            T* t = dynamic_cast<T*>(component);
            if (v.type == nullptr) {
                v.type = type;
                v.converts = t != nullptr;
                if constexpr (!std::is_base_of_v<Component, T>)
                    v.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(component) : 0;
            }
            return t;
        }
        if (!v.converts)
            return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(component);
        else
            return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + v.offset);
    }
}
template <class T>
const T* ComponentCast(const Component* component)
{
    return ComponentCast<T>(const_cast<Component*>(component));
}

}  // namespace kestrel

// The accessors above that reach the object are inline, defined with GameObject: they run for every
// component in every frame.
#include "engine/core/GameObject.h"
