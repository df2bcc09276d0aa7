#pragma once
// Singleton bases of the service layer. The held instance lives in the engine's context, so each
// engine (each test, each simulation) has its own.
#include <string>

#include "engine/core/Engine.h"

namespace TovikSDK {

// Instance: the held live object; else one found in the loaded scenes; else a new object named
// after the type with a new T on it.
template <class T>
class SceneSingleton : public kestrel::Component {
public:
    static T* Instance()
    {
        kestrel::Engine& engine = kestrel::Engine::Current();
        if (T* held = engine.Instance<T>())
            return held;
        T* found = engine.FindObjectOfType<T>(/*includeInactive=*/true);
        if (!found) {
            kestrel::GameObject* o = engine.CreateGameObject(T::TYPE_NAME);
            found = o->AddComponent<T>();
        }
        engine.SetInstance<T>(found);
        return found;
    }
    static bool HasInstance() { return kestrel::Engine::Current().Instance<T>() != nullptr; }

    // Whether this object is the held instance; destroys this component when it is not.
    bool CheckInstance()
    {
        if (Instance() == static_cast<T*>(this))
            return true;
        engine().Destroy(this);
        return false;
    }
};

// On creation: the first object becomes the instance, a later one destroys its scene object; both
// are marked to survive scene loads.
template <class T>
class PersistentSceneSingleton : public kestrel::Component {
public:
    static T* Instance() { return kestrel::Engine::Current().Instance<T>(); }

    void Awake() override
    {
        kestrel::Engine& e = engine();
        if (!e.Instance<T>())
            e.SetInstance<T>(static_cast<T*>(this));
        else if (e.Instance<T>() != static_cast<T*>(this))
            e.Destroy(gameObject());
        e.DontDestroyOnLoad(gameObject());
        OnSingletonAwake();
    }
    virtual void OnSingletonAwake() {}
};

}  // namespace TovikSDK
