#pragma once
// A scene object: name, transform, layer, active flag and components. Owned by the engine; hold it
// through Ref<GameObject>, which reads as none once the object is destroyed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace kestrel {

class Engine;

class GameObject : public Object {
public:
    // From BlockPool, like the components themselves: a copy's list reuses a destroyed one's.
    using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

    GameObject(Engine& engine, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    std::string name;
    // Reads and is written as an int. The physics system watches the objects whose colliders it
    // leaves out of the contact search (their layer meets nothing): a new layer written to a
    // watched object moves WatchedEpoch on, so that the search looks at them again.
    class LayerField {
    public:
        LayerField() = default;
        LayerField(const LayerField&) = delete;
        LayerField& operator=(int value)
        {
            if (watched && value != current)
                watchedEpoch.fetch_add(1, std::memory_order_relaxed);
            current = value;
            return *this;
        }
        LayerField& operator=(const LayerField& other) { return *this = other.current; }
        operator int() const { return current; }
        void Watch() { watched = true; }
        static uint64_t WatchedEpoch() { return watchedEpoch.load(std::memory_order_relaxed); }

    private:
        int current = 0;
        bool watched = false;
        static inline std::atomic<uint64_t> watchedEpoch{0};
    };
    LayerField layer;

    Transform& transform() { return xf; }
    const Transform& transform() const { return xf; }
    Engine& engine() const { return *eng; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : components)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsDoomed(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : components)
            if (auto* t = ComponentCast<T>(c.get()); t && !IsDoomed(c.get()))
                out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !activeInHierarchy())
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (Transform* child : xf.children())
            if (T* t = child->gameObject()->template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !activeInHierarchy())
            return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (Transform* child : xf.children())
            child->gameObject()->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const
    {
        for (const Transform* t = &xf; t; t = t->parent())
            if (T* c = t->gameObject()->template GetComponent<T>())
                return c;
        return nullptr;
    }

    void SetActive(bool value);
    bool activeSelf() const { return isActive; }
    bool activeInHierarchy() const
    {
        // Asked by every frame pass for every component: kept until the hierarchy changes.
        if (activeEpoch == hierarchyEpoch.load(std::memory_order_relaxed))
            return activeCached;
        return ComputeActiveInHierarchy();
    }
    // A change that alters some object's active-in-hierarchy (an activation, a new parent) moves
    // this on, which drops every object's cached answer. Only the moved or (de)activated subtree
    // can change, and only with its root: a change that leaves the root's answer as it was (a shot
    // moved from an active holder to the root, an object made active under an inactive parent)
    // moves nothing on, so every kept answer, and whatever was kept beside the epoch, holds.
    static void HierarchyChanged() { hierarchyEpoch.fetch_add(1, std::memory_order_relaxed); }
    static uint64_t HierarchyEpoch() { return hierarchyEpoch.load(std::memory_order_relaxed); }

    const ComponentList& Components() const { return components; }
    bool IsDestroyRequested() const { return destroyRequested; }
    bool SurvivesLoads() const;

    // A component whose destruction is requested: lookups no longer find it.
    bool IsDoomed(const Component* c) const;

private:
    friend class Engine;
    void AwakePending();               // Awake for components not yet awoken, this subtree, creation order
    void Wake(Component* c);           // one component's Awake, then OnEnable if it is enabled and active
    void Deactivated();                // this subtree left the active hierarchy
    void Activated();                  // this subtree entered it
    bool ComputeActiveInHierarchy() const;

    Engine* eng;
    Transform xf{this};
    bool isActive = true;
    static inline std::atomic<uint64_t> hierarchyEpoch{1};
    mutable uint64_t activeEpoch = 0;   // the epoch activeCached was computed in
    mutable bool activeCached = false;
    bool destroyRequested = false;
    bool freeing = false;              // in the batch DestroyNow is freeing
    uint64_t order = 0;                // creation order among the engine's objects
    bool survivesLoads = false;        // set on a root by DontDestroyOnLoad
    ComponentList components;
    std::vector<const Component*> doomedComponents;
};

inline Transform& Component::transform() const { return owner->transform(); }
inline Engine& Component::engine() const { return owner->engine(); }
inline const std::string& Component::name() const { return owner->name; }
inline bool Component::isActiveAndEnabled() const { return isEnabled && owner && owner->activeInHierarchy(); }

}  // namespace kestrel
