#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace kestrel {
namespace {
thread_local Engine* currentEngine = nullptr;

// Every engine alive in the process, by address and serial number, so that a scope or a teardown
// never makes current an engine that has been destroyed meanwhile (nor a new one that happens to
// sit at a destroyed one's address).
std::mutex liveMutex;
std::unordered_map<const Engine*, uint64_t> liveEngines;
uint64_t nextSerial = 1;

void CollectSubtree(GameObject* root, std::vector<GameObject*>& out)
{
    out.push_back(root);
    for (Transform* child : root->transform().children())
        CollectSubtree(child->gameObject(), out);
}

void VisitTree(GameObject* o, const std::function<void(GameObject*)>& visit)
{
    visit(o);
    std::vector<Transform*> kids = o->transform().children();
    for (Transform* child : kids)
        VisitTree(child->gameObject(), visit);
}
}  // namespace

Engine::Engine(EngineOptions options)
    : rng(options.seed), wallClock(options.clock), store(std::move(options.prefs))
{
    if (!store)
        store = std::make_unique<MemoryPrefsStore>();
    {
        std::lock_guard lock(liveMutex);
        serial = nextSerial++;
        liveEngines[this] = serial;
    }
    previousCurrent = LiveRef::Of(currentEngine);
    currentEngine = this;
}

Engine::LiveRef Engine::LiveRef::Of(Engine* engine)
{
    if (!engine)
        return {};
    return {engine, engine->serial};
}

Engine* Engine::LiveRef::Get() const
{
    if (!engine)
        return nullptr;
    std::lock_guard lock(liveMutex);
    auto it = liveEngines.find(engine);
    return it != liveEngines.end() && it->second == serial ? engine : nullptr;
}

Engine::~Engine()
{
    // Destroy hooks run with this engine current; afterwards the engine that was current before the
    // teardown is current again, unless that was this one, whose predecessor then takes its place.
    // No scope of the teardown's own may restore this engine once it is gone.
    const LiveRef outer = LiveRef::Of(currentEngine);
    currentEngine = this;
    Log::FlushRepeated();
    instances.clear();
    fixedStepSystems.clear();
    inputSystems.clear();
    animateSystems.clear();
    drawSystems.clear();
    systems.clear();
    {
        std::vector<Component*> all;   // in creation order
        for (const auto& o : objects)
            for (const auto& c : o->components)
                all.push_back(c.get());
        std::sort(all.begin(), all.end(), [](const Component* a, const Component* b) { return a->order < b->order; });
        for (Component* c : all)
            scheduler.KillOwnedBy(c);
    }
    scheduler.Reap();
    for (auto& list : hookLists)
        list.clear();
    startedNow.clear();
    startPending.clear();
    startAside.clear();
    startAsideNew.clear();
    startBehindList.clear();
    // Children before parents, so no transform points at a freed parent.
    while (!objects.empty())
        objects.pop_back();
    {
        std::lock_guard lock(liveMutex);
        liveEngines.erase(this);
    }
    currentEngine = (outer.engine == this ? previousCurrent : outer).Get();
}

Engine& Engine::Current()
{
    assert(currentEngine && "no engine is current on this thread");
    return *currentEngine;
}

Engine* Engine::CurrentOrNull() { return currentEngine; }

Engine::Scope::Scope(Engine& e) : previous(LiveRef::Of(currentEngine)) { currentEngine = &e; }
Engine::Scope::~Scope() { currentEngine = previous.Get(); }

GameObject* Engine::CreateGameObject(std::string name, GameObject* parent)
{
    objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects.back().get();
    o->order = nextObjectOrder++;
    if (parent)
        o->transform().SetParent(&parent->transform(), false);
    return o;
}

namespace {
class TreeCloneMap : public CloneMap {
public:
    using ObjectPairs = std::vector<std::pair<GameObject*, GameObject*>>;
    using ComponentPairs = std::vector<std::pair<Component*, Component*>>;
    TreeCloneMap(const ObjectPairs& objects, const ComponentPairs& components)
        : objectPairs(objects), componentPairs(components)
    {
    }
    GameObject* MapObject(GameObject* original) const override
    {
        for (auto& [from, to] : objectPairs)
            if (from == original)
                return to;
        return original;   // outside the copied hierarchy: the copy points at the same object
    }
    Component* MapComponent(Component* original) const override
    {
        for (auto& [from, to] : componentPairs)
            if (from == original)
                return to;
        return original;
    }

private:
    const ObjectPairs& objectPairs;
    const ComponentPairs& componentPairs;
};
}  // namespace

GameObject* Engine::Instantiate(GameObject* original, GameObject* parent)
{
    if (!original)
        return nullptr;
    // The lists of the last copy, kept between calls; a copy made while this one is under way (by
    // a component's copy or remap) finds them taken and builds its own.
    std::vector<std::pair<GameObject*, GameObject*>> objectPairs = spareObjectPairs.Take();
    std::vector<std::pair<Component*, Component*>> componentPairs = spareComponentPairs.Take();
    std::vector<Transform*> kids = spareKids.Take();
    BeginDeferAwake();
    const auto cloneTree = [&](const auto& self, GameObject* src, GameObject* under) -> GameObject* {
        GameObject* copy = CreateGameObject(NameLike(src->name), under);
        copy->layer = src->layer;
        copy->isActive = src->isActive;
        copy->activeEpoch = 0;   // nothing lies under the fresh copy yet: only its own answer may change
        copy->transform().SetLocalPosition(src->transform().localPosition());
        copy->transform().SetLocalRotation(src->transform().localRotation());
        copy->transform().SetLocalScale(src->transform().localScale());
        objectPairs.emplace_back(src, copy);
        copy->components.reserve(src->Components().size());
        for (const auto& c : src->Components()) {
            if (src->IsDoomed(c.get()))
                continue;
            Component* cc = copy->Attach(c->Clone());
            componentPairs.emplace_back(c.get(), cc);
        }
        // The children as they were before copying (the copy may be going under one of them),
        // after the ones still to visit above; the nested copies add theirs beyond and take them
        // off again.
        const auto& children = src->transform().children();
        const size_t first = kids.size();
        kids.insert(kids.end(), children.begin(), children.end());
        const size_t last = kids.size();
        for (size_t i = first; i < last; ++i)
            self(self, kids[i]->gameObject(), copy);
        kids.resize(first);
        return copy;
    };
    GameObject* root = cloneTree(cloneTree, original, parent);
    const TreeCloneMap map(objectPairs, componentPairs);
    for (auto& [from, to] : componentPairs)
        to->RemapReferences(map);
    spareObjectPairs.Give(std::move(objectPairs));
    spareComponentPairs.Give(std::move(componentPairs));
    spareKids.Give(std::move(kids));
    EndDeferAwake();
    return root;
}

// A name past a string's own buffer costs an allocation at every copy, so a long-named unit's shot
// would take one in each frame it is fired in: its copy takes the storage of a dead object's name.
void Engine::KeepName(std::string& name)
{
    if (name.capacity() <= std::string().capacity() || spareNames.size() >= SPARE_NAMES)
        return;
    if (spareNames.capacity() == 0)
        spareNames.reserve(SPARE_NAMES);
    spareNames.push_back(std::move(name));
}

std::string Engine::NameLike(const std::string& name)
{
    if (name.size() > std::string().capacity())
        for (size_t i = spareNames.size(); i-- > 0;)
            if (spareNames[i].capacity() >= name.size()) {
                std::string copy = std::move(spareNames[i]);
                if (i + 1 != spareNames.size())
                    spareNames[i] = std::move(spareNames.back());
                spareNames.pop_back();
                copy.assign(name);
                return copy;
            }
    return name;
}

void Engine::EndDeferAwake()
{
    if (--awakeDeferDepth > 0)
        return;
    // The lists are kept between calls; a wake-up run from an Awake finds them taken and builds
    // its own.
    std::vector<Ref<GameObject>> queued = spareAwakeQueue.Take();
    queued.swap(deferredAwake);
    // In component creation order across the objects [ours], not object by object: a builder may
    // come back to an object it made earlier.
    std::vector<Component*> waiting = spareAwakeWaiting.Take();
    for (auto& ref : queued)
        if (GameObject* o = ref.Get())
            for (const auto& c : o->components)
                if (!c->awoken)
                    waiting.push_back(c.get());
    const auto byOrder = [](const Component* a, const Component* b) { return a->order < b->order; };
    if (!std::is_sorted(waiting.begin(), waiting.end(), byOrder))   // a built scene mostly is
        std::sort(waiting.begin(), waiting.end(), byOrder);
    waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
    std::vector<Ref<Component>> refs = spareAwakeRefs.Take();   // an Awake may destroy others
    refs.assign(waiting.begin(), waiting.end());
    spareAwakeQueue.Give(std::move(queued));
    spareAwakeWaiting.Give(std::move(waiting));
    for (auto& ref : refs)
        if (Component* c = ref.Get(); c && !c->awoken && c->owner->activeInHierarchy())
            c->owner->Wake(c);
    spareAwakeRefs.Give(std::move(refs));
}

void Engine::Destroy(GameObject* object, float delaySeconds)
{
    if (!object)
        return;
    if (delaySeconds > 0) {
        delayedDestroys.emplace_back(Ref<GameObject>(object), clockTime.time + double(delaySeconds));
        earliestDelayedDue = std::min(earliestDelayedDue, delayedDestroys.back().second);
        return;
    }
    if (object->destroyRequested)
        return;
    object->destroyRequested = true;
    destroyQueue.push_back(Ref<GameObject>(object));
}

void Engine::Destroy(Component* component)
{
    if (!component || !component->owner)
        return;
    GameObject* o = component->owner;
    if (o->IsDoomed(component))
        return;
    o->doomedComponents.push_back(component);
    componentDestroyQueue.push_back(Ref<Component>(component));
}

void Engine::DestroyImmediate(GameObject* object)
{
    if (object)
        DestroyNow(std::vector<GameObject*>{object});
}

void Engine::DontDestroyOnLoad(GameObject* object)
{
    if (!object)
        return;
    Transform* t = &object->transform();
    while (t->parent())
        t = t->parent();
    t->gameObject()->survivesLoads = true;
}

void Engine::ForEachObject(const std::function<void(GameObject*)>& visit) const
{
    for (GameObject* root : RootObjects())
        VisitTree(root, visit);
}

std::vector<GameObject*> Engine::RootObjects() const
{
    std::vector<GameObject*> roots;
    for (const auto& o : objects)
        if (!o->transform().parent())
            roots.push_back(o.get());
    return roots;
}

GameObject* Engine::Find(std::string_view name) const
{
    GameObject* found = nullptr;
    ForEachObject([&](GameObject* o) {
        if (!found && o->name == name && o->activeInHierarchy())
            found = o;
    });
    return found;
}

GameObject* Engine::FindIncludingInactive(std::string_view name) const
{
    GameObject* found = nullptr;
    ForEachObject([&](GameObject* o) {
        if (!found && o->name == name)
            found = o;
    });
    return found;
}

size_t Engine::NextTypeSlot()
{
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::RegisterComponent(Component* component)
{
    component->order = nextOrder++;
    component->hooks = component->FrameHooks();
    ++passState;
}

// One frame, in this order; the rest of the engine and the game name these steps.
//  1. Scene switch: a load requested during the previous frame replaces the scene.
//  2. Clocks: this frame's scaled and unscaled time (a time-scale change made last frame applies
//     now); the virtual wall clock of headless runs moves on by the same step.
//  3. Main-thread queue: completions that workers posted since the previous frame.
//  4. Input: the pointer's went-down / held / went-up state for this frame.
//  5. Start: scene-start hooks of the components made before this frame; those made from here on
//     start in the next frame's start step.
//  6. Fixed steps and contacts, zero or more times: fixed hooks, then the physics step, which
//     delivers the contacts it collected once the step is done.
//  7. Interface input: pointer down, up and click reach the interface.
//  8. Updates: the per-frame hooks.
//  9. Routines after updates: routines whose waits hold resume; then the destroys asked for so far.
// 10. Animation and agents: animation controllers advance and fire their clip events, path agents
//     move, all by scaled time.
// 11. Late updates: the late per-frame hooks.
// 12. Destroy at the frame's end: what the animation step and the late hooks asked for.
// 13. Drawing.
// Within a step, components run in creation order, which for a built scene is build order [ours].
void Engine::Step(double realDelta)
{
    // Usually this engine is current already; then there is nothing to look up at the end.
    std::optional<Scope> scope;
    if (currentEngine != this)
        scope.emplace(*this);
    struct Current {
        Engine* self;
        bool wasCurrent;
        ~Current()
        {
            if (wasCurrent)
                currentEngine = self;   // as a scope would restore it: this engine is alive
        }
    } current{this, !scope};
    if (sceneManager.pending)
        SwitchScene();
    clockTime.BeginFrame(realDelta);
    if (wallClock.Mode() == ClockMode::Virtual)
        wallClock.Advance(realDelta);
    queue.Drain();
    pointer.BeginFrame();
    StartPass();
    while (clockTime.NextFixedStep()) {
        clockTime.inFixedStep = true;
        Pass(Component::FIXED_UPDATE, [](Component* c) { c->FixedUpdate(); });
        for (EngineSystem* s : fixedStepSystems)
            s->FixedStep();
        clockTime.inFixedStep = false;
    }
    for (EngineSystem* s : inputSystems)
        s->DispatchInput();
    Pass(Component::UPDATE, [](Component* c) { c->Update(); });
    scheduler.Pump();           // routines after updates
    ProcessDestroys();
    scheduler.Reap();
    for (EngineSystem* s : animateSystems)
        s->Animate();
    Pass(Component::LATE_UPDATE, [](Component* c) { c->LateUpdate(); });
    ProcessDestroys();          // destroy at the frame's end
    scheduler.Reap();
    for (EngineSystem* s : drawSystems)
        s->Draw();
}

namespace {
struct ByOrder {
    template <class T>
    static uint64_t Of(const T& x)
    {
        if constexpr (std::is_integral_v<T>)
            return x;
        else
            return Engine::OrderOf(x);
    }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return Of(a) < Of(b); }
};
}  // namespace

void Engine::InsertByOrder(std::vector<Component*>& list, size_t from, Component* c)
{
    if (list.size() == from || list.back()->order < c->order)
        list.push_back(c);   // a newcomer mostly goes at the end
    else
        list.insert(std::lower_bound(list.begin() + ptrdiff_t(from), list.end(), c->order, ByOrder{}), c);
}

bool Engine::TakeByOrder(std::vector<Component*>& list, size_t from, const Component* c)
{
    auto it = std::lower_bound(list.begin() + ptrdiff_t(from), list.end(), c->order, ByOrder{});
    if (it == list.end() || *it != c)
        return false;
    list.erase(it);
    return true;
}

void Engine::MergeByOrder(std::vector<Component*>& list, size_t from, std::vector<Component*>& extra, size_t first)
{
    if (first == extra.size())
        return;
    const auto start = extra.begin() + ptrdiff_t(first);
    if (list.size() == from || list.back()->order < (*start)->order) {
        list.insert(list.end(), start, extra.end());
    } else {   // through storage kept for it: a steady frame allocates nothing
        startMerge.clear();
        std::merge(list.begin() + ptrdiff_t(from), list.end(), start, extra.end(), std::back_inserter(startMerge),
                   ByOrder{});
        list.resize(from);
        list.insert(list.end(), startMerge.begin(), startMerge.end());
    }
    extra.resize(first);
}

void Engine::FileForStart(Component* c)
{
    if (c->order < startBehind)
        InsertByOrder(startBehindList, 0, c);   // the running pass has passed its place
    else
        InsertByOrder(startPending, startCursor, c);
}

void Engine::EnabledForStart(Component* c)
{
    if (!c->awoken || c->started)
        return;
    if (TakeByOrder(startAside, 0, c) || TakeByOrder(startAsideNew, 0, c))
        FileForStart(c);
}

void Engine::BringAsideForStart(uint64_t from)
{
    const auto first = std::lower_bound(startAside.begin(), startAside.end(), from, ByOrder{});
    MergeByOrder(startPending, startCursor, startAside, size_t(first - startAside.begin()));
}

void Engine::StartPass()
{
    // A component is started at the first pass that finds it ready; one that is not ready waits
    // aside until something could make it so, and the pass looks only at the others.
    const bool activated = activations != startPassActivations;
    if (startPending.empty() && !activated) {
        if (needsCompact)
            CompactComponentLists();
        return;
    }
    uint64_t seen = startPassActivations = activations;
    if (activated)
        MergeByOrder(startPending, 0, startAside, 0);
    ++passDepth;
    const uint64_t made = nextOrder;   // those made from here on start in the next frame [ours]
    startCursor = 0;
    startBehind = 0;
    for (;;) {
        if (activations != seen) {   // a Start activated an object: the set-aside ones ahead count
            seen = activations;
            BringAsideForStart(startBehind);
        }
        if (startCursor == startPending.size() || startPending[startCursor]->order >= made)
            break;
        Component* c = startPending[startCursor++];
        startBehind = c->order + 1;
        if (c->awoken && !c->started && c->isEnabled && c->owner->activeInHierarchy()) {
            c->started = true;
            ++passState;
            if (c->hooks)
                startedNow.push_back(c);
            c->Start();
        } else {
            startAsideNew.push_back(c);
        }
    }
    startPending.erase(startPending.begin(), startPending.begin() + ptrdiff_t(startCursor));
    startCursor = 0;
    startBehind = 0;
    MergeByOrder(startPending, 0, startBehindList, 0);
    MergeByOrder(startAside, 0, startAsideNew, 0);
    --passDepth;
    if (needsCompact)
        CompactComponentLists();
    JoinHookLists();
}

void Engine::JoinHookLists()
{
    if (startedNow.empty())
        return;
    for (unsigned h = 0; h < 3; ++h) {
        joining.clear();
        for (Component* c : startedNow)
            if (c->hooks & (1u << h))
                joining.push_back(c);
        MergeByOrder(hookLists[h], 0, joining, 0);
    }
    startedNow.clear();
}

template <class Hook>
void Engine::Pass(unsigned which, Hook hook)
{
    const int index = which == Component::UPDATE ? 0 : which == Component::LATE_UPDATE ? 1 : 2;
    std::vector<Component*>& list = hookLists[index];
    DueList& kept = due[index];
    ++passDepth;
    const size_t count = list.size();   // snapshot: components added during the pass wait
    const uint64_t state = passState, epoch = GameObject::HierarchyEpoch();
    // Each component is looked at when its turn comes, as a hook before it may have changed what
    // is due. While nothing has changed since the kept list was made, the components between two
    // due ones would be skipped again; from the first change on, every one is looked at.
    size_t resumeAt = count;   // after a change, every component from here on is looked at
    bool changed = false;
    if (kept.valid && kept.passState == state && kept.epoch == epoch) {
        for (const uint32_t i : kept.positions) {
            hook(list[i]);
            if (!PassStateIs(state, epoch)) {
                changed = true;
                resumeAt = i + 1;
                break;
            }
        }
    } else {
        kept.positions.clear();
        kept.passState = state;
        kept.epoch = epoch;
        for (size_t i = 0; i < count; ++i) {
            Component* c = list[i];
            if (!Due(c, which))
                continue;
            kept.positions.push_back(uint32_t(i));
            hook(c);
            if (!PassStateIs(state, epoch)) {
                changed = true;
                resumeAt = i + 1;
                break;
            }
        }
    }
    kept.valid = !changed;
    for (size_t i = resumeAt; i < count; ++i) {
        Component* c = list[i];
        if (Due(c, which))
            hook(c);
    }
    --passDepth;
    if (needsCompact)
        CompactComponentLists();
}

void Engine::FrameHooksAsked(Component* c, unsigned before)
{
    const unsigned changed = (before ^ c->asked) & c->hooks;
    if (!changed)
        return;
    // Inside a pass, or with nulls left in the lists, the passes look afresh; between frames the
    // kept lists take the component in or out at its place, so asking often costs no rescan.
    if (passDepth > 0 || needsCompact) {
        ++passState;
        return;
    }
    const uint64_t epoch = GameObject::HierarchyEpoch();
    for (unsigned h = 0; h < 3; ++h) {
        const unsigned bit = 1u << h;
        DueList& kept = due[h];
        if (!(changed & bit) || !kept.valid || kept.passState != passState || kept.epoch != epoch)
            continue;   // a stale list is made afresh by its next pass
        const std::vector<Component*>& list = hookLists[h];
        auto at = std::lower_bound(list.begin(), list.end(), c->order,
                                   [](const Component* x, uint64_t order) { return x->order < order; });
        if (at == list.end() || *at != c)
            continue;
        const auto index = uint32_t(at - list.begin());
        auto slot = std::lower_bound(kept.positions.begin(), kept.positions.end(), index);
        const bool listed = slot != kept.positions.end() && *slot == index;
        const bool isDue = Due(c, bit);
        if (isDue && !listed)
            kept.positions.insert(slot, index);
        else if (!isDue && listed)
            kept.positions.erase(slot);
    }
}

template <class Dead>
void Engine::ForgetStarting(const std::vector<Component*>& dying, const Dead& dead)
{
    // These lists never hold nulls: inside a start pass only the entries it has not reached yet
    // (from startCursor on) are live in startPending.
    constexpr size_t FEW = 16;
    if (dying.size() <= FEW) {
        for (Component* c : dying)
            if (!TakeByOrder(startPending, startCursor, c) && !TakeByOrder(startAside, 0, c) &&
                !TakeByOrder(startAsideNew, 0, c) && !TakeByOrder(startBehindList, 0, c))
                TakeByOrder(startedNow, 0, c);
        return;
    }
    const auto dropDead = [&](std::vector<Component*>& list, size_t from) {
        list.erase(std::remove_if(list.begin() + ptrdiff_t(from), list.end(), [&](Component* c) { return dead(c); }),
                   list.end());
    };
    dropDead(startPending, startCursor);
    dropDead(startAside, 0);
    dropDead(startAsideNew, 0);
    dropDead(startBehindList, 0);
    dropDead(startedNow, 0);
}

template <class Dead>
void Engine::ForgetComponents(const std::vector<Component*>& dying, const Dead& dead)
{
    // Every list is in creation order. Outside a pass and with nothing left to compact it holds no
    // nulls, so a few dying components are found by halving and taken out; a large batch (a scene
    // switch) or a list with nulls is scanned once, nulled and compacted. The lists end the same.
    ++passState;   // either way the frame passes look at their lists afresh
    constexpr size_t FEW = 16;
    if (passDepth == 0 && !needsCompact && dying.size() <= FEW) {
        auto take = [&](std::vector<Component*>& list) {
            for (Component* c : dying) {
                auto it = std::lower_bound(list.begin(), list.end(), c->order,
                                           [](const Component* x, uint64_t order) { return x->order < order; });
                if (it != list.end() && *it == c)
                    list.erase(it);
            }
        };
        for (auto& list : hookLists)
            take(list);
        ForgetStarting(dying, dead);
        return;
    }
    auto forget = [&](std::vector<Component*>& list) {
        for (Component*& c : list)
            if (c && dead(c))
                c = nullptr;
    };
    for (auto& list : hookLists)
        forget(list);
    ForgetStarting(dying, dead);
    needsCompact = true;
    if (passDepth == 0)
        CompactComponentLists();   // inside a pass the nulls stay until it ends
}

void Engine::CompactComponentLists()
{
    if (passDepth > 0)
        return;
    auto compact = [](std::vector<Component*>& list) { std::erase(list, nullptr); };
    for (auto& list : hookLists)
        compact(list);
    needsCompact = false;
    ++passState;   // the positions moved
}

void Engine::ProcessDestroys()
{
    // Before the earliest due time none is due (an entry whose object is gone meanwhile waits
    // until a look at the list drops it; destroying none does nothing).
    if (!delayedDestroys.empty() && !(clockTime.time < earliestDelayedDue - TIME_EPSILON)) {
        // The due ones, in the order they were asked for; the rest keep their order.
        size_t kept = 0;
        earliestDelayedDue = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < delayedDestroys.size(); ++i) {
            auto& d = delayedDestroys[i];
            if (d.first && clockTime.time < d.second - TIME_EPSILON) {
                earliestDelayedDue = std::min(earliestDelayedDue, d.second);
                if (kept != i)
                    delayedDestroys[kept] = std::move(d);
                ++kept;
            } else {
                Destroy(d.first.Get());
            }
        }
        delayedDestroys.resize(kept);
    }
    while (!componentDestroyQueue.empty() || !destroyQueue.empty()) {
        std::vector<Ref<Component>> doomedComponents = spareComponentRefs.Take();
        doomedComponents.swap(componentDestroyQueue);
        std::vector<Component*> removed = spareDying.Take();
        for (auto& ref : doomedComponents) {
            Component* c = ref.Get();
            if (!c || c->owner->destroyRequested)
                continue;
            if (c->awoken)
                c->OnDestroy();
            scheduler.KillOwnedBy(c);   // after the hook: it may have started one
            removed.push_back(c);
        }
        spareComponentRefs.Give(std::move(doomedComponents));
        if (!removed.empty()) {
            std::sort(removed.begin(), removed.end(), [](const Component* a, const Component* b) { return a->order < b->order; });
            removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
            ForgetComponents(removed, [&](const Component* c) {
                return std::binary_search(removed.begin(), removed.end(), c,
                                          [](const Component* a, const Component* b) { return a->order < b->order; });
            });
            for (Component* c : removed) {
                GameObject* o = c->owner;
                auto& list = o->components;
                list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }),
                           list.end());
                auto& doomed = o->doomedComponents;
                doomed.erase(std::remove(doomed.begin(), doomed.end(), c), doomed.end());
            }
        }
        spareDying.Give(std::move(removed));
        std::vector<GameObject*> roots = spareRoots.Take();
        std::vector<Ref<GameObject>> doomedObjects = spareObjectRefs.Take();
        doomedObjects.swap(destroyQueue);
        for (auto& ref : doomedObjects)
            if (GameObject* o = ref.Get())
                roots.push_back(o);
        spareObjectRefs.Give(std::move(doomedObjects));
        if (!roots.empty())
            DestroyNow(roots);
        spareRoots.Give(std::move(roots));
    }
}

void Engine::DestroyNow(const std::vector<GameObject*>& roots)
{
    // A root inside another doomed subtree goes with that subtree.
    std::vector<GameObject*> all = spareSubtrees.Take();
    for (GameObject* r : roots) {
        bool nested = false;
        for (GameObject* other : roots)
            if (other != r && r->transform().IsChildOf(&other->transform()))
                nested = true;
        if (!nested)
            CollectSubtree(r, all);
    }
    for (GameObject* o : all)
        o->destroyRequested = true;
    for (GameObject* o : all)
        for (size_t i = 0; i < o->components.size(); ++i)
            if (o->components[i]->awoken)
                o->components[i]->OnDestroy();
    // After the hooks, which may start routines on the dying components.
    for (GameObject* o : all)
        for (auto& c : o->components)
            scheduler.KillOwnedBy(c.get());
    // Flags rather than sets: a batch is often one projectile among thousands of components.
    std::vector<Component*> dying = spareDying.Take();
    for (GameObject* o : all) {
        o->freeing = true;
        for (auto& c : o->components)
            dying.push_back(c.get());
    }
    // In tree order: the lists find each one by its creation order, whatever the batch's order.
    ForgetComponents(dying, [](const Component* c) { return c->owner->freeing; });
    spareDying.Give(std::move(dying));
    for (GameObject* o : all)
        if (o->transform().parent() && !o->transform().parent()->gameObject()->freeing)
            o->transform().SetParent(nullptr, false);
    // Free children before parents: the freed ones in creation order, freed from the back. A few
    // (a shot, a unit) are found in the object list by halving, as it is in creation order; a large
    // batch (a scene switch) is filtered out of it in one pass.
    std::vector<std::unique_ptr<GameObject>> freed = spareFreed.Take();
    constexpr size_t FEW = 16;
    if (all.size() <= FEW) {
        std::sort(all.begin(), all.end(), [](const GameObject* a, const GameObject* b) { return a->order < b->order; });
        for (GameObject* o : all) {
            auto it = std::lower_bound(objects.begin(), objects.end(), o->order,
                                       [](const std::unique_ptr<GameObject>& x, uint64_t order) { return x->order < order; });
            if (it == objects.end() || it->get() != o)
                continue;   // named twice in the batch: already taken
            freed.push_back(std::move(*it));
            objects.erase(it);
        }
    } else {
        size_t kept = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->freeing)
                freed.push_back(std::move(objects[i]));
            else if (kept++ != i)
                objects[kept - 1] = std::move(objects[i]);
        }
        objects.resize(kept);
    }
    for (GameObject* o : all)
        o->transform().childList.clear();
    spareSubtrees.Give(std::move(all));
    while (!freed.empty())
        freed.pop_back();
    spareFreed.Give(std::move(freed));
}

void Engine::SwitchScene()
{
    std::string name = *sceneManager.pending;
    sceneManager.pending.reset();
    Log::FlushRepeated();  // the old scene's repeated warnings are counted up before the new one's
    std::vector<GameObject*> doomed;
    for (GameObject* root : RootObjects())
        if (!root->survivesLoads)
            doomed.push_back(root);
    DestroyNow(doomed);
    scheduler.Reap();
    auto it = sceneManager.builders.find(name);
    sceneManager.active = name;
    if (it != sceneManager.builders.end()) {
        BeginDeferAwake();
        it->second(*this);
        EndDeferAwake();
    }
    ++sceneManager.loadsCompleted;
}

}  // namespace kestrel
