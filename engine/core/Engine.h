#pragma once
// One engine: objects, the frame loop, the clock, the random source, scenes, routines, the store and
// the main-thread queue. Class-level instances of the game ("GameManager.Instance") live in the
// engine's context, not in the process, so tests can build one engine after another.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/routine/Routine.h"

namespace kestrel {

// A part of the engine with work at fixed points of the frame (physics, interface input, animation,
// path agents, drawing). Systems run in the order they were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void FixedStep() {}        // fixed steps and contacts, after the components' fixed hooks
    virtual void DispatchInput() {}    // interface input: pointer events
    virtual void Animate() {}          // animation and agents, by scaled time
    virtual void Draw() {}             // drawing
};

struct EngineOptions {
    uint32_t seed = 1;
    std::unique_ptr<PrefsStore> prefs;   // in-memory when empty
    ClockMode clock = ClockMode::Virtual;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;

    // A reference to an engine that reads as none once that engine is destroyed.
    struct LiveRef {
        Engine* engine = nullptr;
        uint64_t serial = 0;
        static LiveRef Of(Engine* engine);
        Engine* Get() const;
    };

    // The engine whose frame or set-up is running on this thread; none once it is destroyed.
    static Engine& Current();
    static Engine* CurrentOrNull();
    // Makes this engine current on this thread for the scope; at its end the engine current before
    // is current again, or none if that one has been destroyed meanwhile.
    class Scope {
    public:
        explicit Scope(Engine& e);
        ~Scope();
    private:
        LiveRef previous;
    };

    // Objects.
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // A copy of the object with its children and components; references inside the copied
    // hierarchy point into the copy. Creation hooks run once the whole copy exists.
    GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);
    // The first active object of that name, in hierarchy order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindIncludingInactive(std::string_view name) const;
    // Every object in hierarchy order (roots in creation order, children depth first).
    void ForEachObject(const std::function<void(GameObject*)>& visit) const;
    std::vector<GameObject*> RootObjects() const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const
    {
        T* found = nullptr;
        ForEachObject([&](GameObject* o) {
            if (!found && !o->IsDestroyRequested() && (includeInactive || o->activeInHierarchy()))
                found = o->GetComponent<T>();
        });
        return found;
    }
    int ObjectCount() const { return int(objects.size()); }

    // One frame: the numbered steps written above its definition in Engine.cpp.
    void Step(double realDelta);

    // Context: class-level instances by type.
    template <class T>
    T* Instance() const
    {
        const size_t slot = TypeSlot<T>();
        return slot < instances.size() ? static_cast<T*>(instances[slot].Get()) : nullptr;
    }
    template <class T>
    void SetInstance(T* instance) { SlotOf(instances, TypeSlot<T>()) = Ref<Object>(instance); }

    // Services owned elsewhere (the app) that game code reaches by type: remote configuration,
    // the catalogue, the HTTP client. Not owned; the owner outlives the engine's use of them.
    template <class T>
    void SetService(T* service) { SlotOf(services, TypeSlot<T>()) = service; }
    template <class T>
    T* Service() const
    {
        const size_t slot = TypeSlot<T>();
        return slot < services.size() ? static_cast<T*>(services[slot]) : nullptr;
    }

    // Book-keeping of an engine part that is not a system (the list of cameras): one default-made
    // T per engine, made at the first use and owned by the engine.
    template <class T>
    T& Local()
    {
        std::shared_ptr<void>& slot = SlotOf(locals, TypeSlot<T>());
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // A step's list holds only the systems whose class has that step of its own.
    template <class T, class... Args>
    T& AddSystem(Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems.push_back(std::move(owned));
        using Step = void (EngineSystem::*)();
        if constexpr (!std::is_same_v<decltype(&T::FixedStep), Step>)
            fixedStepSystems.push_back(&ref);
        if constexpr (!std::is_same_v<decltype(&T::DispatchInput), Step>)
            inputSystems.push_back(&ref);
        if constexpr (!std::is_same_v<decltype(&T::Animate), Step>)
            animateSystems.push_back(&ref);
        if constexpr (!std::is_same_v<decltype(&T::Draw), Step>)
            drawSystems.push_back(&ref);
        return ref;
    }
    template <class T>
    T* System() const
    {
        const size_t slot = TypeSlot<T>();
        if (slot < systemSlots.size() && systemSlots[slot])
            return static_cast<T*>(systemSlots[slot]);
        for (const auto& s : systems)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                SlotOf(systemSlots, slot) = t;   // systems are never removed, so a find stays true
                return t;
            }
        return nullptr;
    }

    Time& time() { return clockTime; }
    const Time& time() const { return clockTime; }
    Random& random() { return rng; }
    Clock& clock() { return wallClock; }
    SceneManager& scenes() { return sceneManager; }
    RoutineScheduler& routines() { return scheduler; }
    PrefsStore& prefs() { return *store; }
    MainThreadQueue& mainThread() { return queue; }
    Input& input() { return pointer; }

    // Internal: used by GameObject.
    static uint64_t OrderOf(const Component* c) { return c->order; }
    void RegisterComponent(Component* component);
    void KeepName(std::string& name);   // a dying object's: its storage may serve a copy's name
    bool DeferringAwake() const { return awakeDeferDepth > 0; }
    // Queued once for a run of components added to it in a row (a builder adds an object's
    // components one after another); the wake-up collects each object's waiting components once.
    void QueueAwake(GameObject* object)
    {
        if (deferredAwake.empty() || deferredAwake.back().Get() != object)
            deferredAwake.push_back(Ref<GameObject>(object));
    }
    // A component woke: it waits for its Start from now on.
    void WokeForStart(Component* component) { FileForStart(component); }
    // A component was enabled: if it was set aside as not ready, the start pass looks at it again.
    void EnabledForStart(Component* component);
    // An object entered the active hierarchy: the set-aside components may be ready now.
    void Activated() { ++activations; }
    // A component was enabled or disabled: the frame passes look at their lists afresh.
    void PassStateChanged() { ++passState; }
    // A component asks for other frame hooks than before: the kept due lists take it in or out.
    void FrameHooksAsked(Component* component, unsigned before);

private:
    void SwitchScene();
    void StartPass();
    template <class Hook>
    void Pass(unsigned which, Hook hook);   // the components whose class has that hook
    void ProcessDestroys();
    void DestroyNow(const std::vector<GameObject*>& roots);
    void Compact();
    void BeginDeferAwake() { ++awakeDeferDepth; }
    void EndDeferAwake();

    Time clockTime;
    Random rng;
    Clock wallClock;
    SceneManager sceneManager;
    MainThreadQueue queue;
    Input pointer;
    std::unique_ptr<PrefsStore> store;
    RoutineScheduler scheduler{clockTime};
    // The storage of destroyed objects' names too long for a string's own buffer, for the names
    // of the copies Instantiate makes (a long-named unit's shot); at most SPARE_NAMES. Before the
    // objects, so that it outlives them.
    static constexpr size_t SPARE_NAMES = 64;
    std::vector<std::string> spareNames;
    std::string NameLike(const std::string& name);
    std::vector<std::unique_ptr<GameObject>> objects;        // creation order
    // The started components by frame hook (classes that override it), each in creation order, so
    // that a pass visits only components it may call: one that never starts (a unit template's)
    // is in none. A component joins them when its start pass ends (no pass runs inside one).
    std::vector<Component*> hookLists[3];                    // Update, LateUpdate, FixedUpdate
    std::vector<Component*> startedNow;                      // started by the running start pass
    std::vector<Component*> joining;                         // scratch of the join
    void JoinHookLists();
    // The components waiting for their Start, each list in creation order. A component waits from
    // its wake-up (one that never wakes, a template under an inactive holder, is in none of them).
    // One found not ready (disabled, or out of the active hierarchy) is set aside, and looked at
    // again only after it is enabled or an object entered the active hierarchy, so the start
    // pass visits only those that may have become ready since it last looked.
    std::vector<Component*> startPending;   // to look at in the next start pass
    std::vector<Component*> startAside;     // not ready when last looked at
    // During a start pass: startPending's entries before startCursor have been looked at; those
    // found not ready wait in startAsideNew until the pass ends, and one filed whose place the
    // pass has passed (its order below startBehind) waits in startBehindList for the next pass.
    std::vector<Component*> startAsideNew, startBehindList;
    size_t startCursor = 0;
    uint64_t startBehind = 0;
    uint64_t activations = 0, startPassActivations = 0;
    // Lists of components in creation order (live from index from on): into its place, out if
    // there, and the extra ones from index first on (in the same order) moved in.
    static void InsertByOrder(std::vector<Component*>& list, size_t from, Component* c);
    static bool TakeByOrder(std::vector<Component*>& list, size_t from, const Component* c);
    void MergeByOrder(std::vector<Component*>& list, size_t from, std::vector<Component*>& extra, size_t first);
    std::vector<Component*> startMerge;
    void FileForStart(Component* component);
    void BringAsideForStart(uint64_t from);   // the set-aside ones from that order on, back in
    template <class Dead>
    void ForgetStarting(const std::vector<Component*>& dying, const Dead& dead);
    int passDepth = 0;                                       // inside a pass, removals leave nulls
    // What a pass found due in its list (the positions of the components it called), kept while
    // nothing that decides it changes: no component added, started, enabled, disabled or
    // destroyed (passState), no activation or new parent (the hierarchy epoch). Most frames change
    // none of it, and a pass then calls the due ones without looking at the many that wait
    // (templates, closed screens).
    struct DueList {
        std::vector<uint32_t> positions;
        uint64_t passState = 0, epoch = 0;
        bool valid = false;
    };
    DueList due[3];
    uint64_t passState = 0;
    // Called in the pass over that hook when its turn comes.
    static bool Due(const Component* c, unsigned hook)
    {
        return c && c->started && c->isEnabled && (c->asked & hook) && c->owner->activeInHierarchy();
    }
    bool PassStateIs(uint64_t state, uint64_t epoch) const
    {
        return passState == state && GameObject::HierarchyEpoch() == epoch;
    }
    // Drops the dying components (no repeats, in any order) from every component list; dead
    // says the same of any component, for the scan that a large batch takes.
    template <class Dead>
    void ForgetComponents(const std::vector<Component*>& dying, const Dead& dead);
    void CompactComponentLists();
    // Storage of the destroy passes, kept between frames; a nested pass (a destroy hook that
    // destroys at once) takes none and allocates its own.
    template <class T>
    struct Spare {
        std::vector<T> items;
        std::vector<T> Take() { return std::move(items); }
        void Give(std::vector<T>&& v)
        {
            v.clear();
            if (v.capacity() > items.capacity())
                items = std::move(v);
        }
    };
    Spare<Ref<Component>> spareComponentRefs;
    Spare<Ref<GameObject>> spareObjectRefs;
    Spare<GameObject*> spareRoots, spareSubtrees;
    Spare<Component*> spareDying;
    Spare<std::unique_ptr<GameObject>> spareFreed;
    // Storage of Instantiate (the copied objects and components beside their originals, the
    // children still to copy) and of the wake-up after it, kept the same way.
    Spare<std::pair<GameObject*, GameObject*>> spareObjectPairs;
    Spare<std::pair<Component*, Component*>> spareComponentPairs;
    Spare<Transform*> spareKids;
    Spare<Ref<GameObject>> spareAwakeQueue;
    Spare<Component*> spareAwakeWaiting;
    Spare<Ref<Component>> spareAwakeRefs;
    std::vector<Ref<GameObject>> destroyQueue;
    std::vector<std::pair<Ref<GameObject>, double>> delayedDestroys;
    // The earliest due time among them: before it, none is due, and the list is not looked at.
    double earliestDelayedDue = std::numeric_limits<double>::infinity();
    std::vector<Ref<Component>> componentDestroyQueue;
    std::vector<Ref<GameObject>> deferredAwake;
    int awakeDeferDepth = 0;
    uint64_t nextOrder = 0;
    uint64_t nextObjectOrder = 0;   // the objects' own creation order (the object list is in it)
    bool needsCompact = false;   // a pass left nulls in the lists
    // Lookups by type are on hot paths (GameManager.Instance in every unit's routine): a small
    // number per type, taken once per process, indexes plain vectors.
    static size_t NextTypeSlot();
    template <class T>
    static size_t TypeSlot()
    {
        static const size_t slot = NextTypeSlot();
        return slot;
    }
    template <class V>
    static typename V::value_type& SlotOf(V& list, size_t slot)
    {
        if (slot >= list.size())
            list.resize(slot + 1);
        return list[slot];
    }
    std::vector<Ref<Object>> instances;
    std::vector<void*> services;
    std::vector<std::shared_ptr<void>> locals;
    std::vector<std::unique_ptr<EngineSystem>> systems;   // in the order added
    std::vector<EngineSystem*> fixedStepSystems, inputSystems, animateSystems, drawSystems;
    mutable std::vector<EngineSystem*> systemSlots;
    LiveRef previousCurrent;   // the engine current when this one was made
    uint64_t serial = 0;       // unique in the process, never reused
};

}  // namespace kestrel
