#pragma once
// The service layer's root object: lives across scene loads, starts remote configuration once per
// app start, waits for it (10 seconds at most) and then opens the game scene.
#include <string>

#include "services/SceneSingleton.h"

namespace TovikSDK {

class StatManager;

class TovikSDK : public kestrel::Behaviour<TovikSDK, PersistentSceneSingleton<TovikSDK>> {
public:
    static constexpr float REMOTE_CONFIG_TIMEOUT = 10.0f;   // seconds of real time
    std::string gameSceneName;
    kestrel::Ref<StatManager> statManager;

    void Start() override;
    kestrel::Routine StartUp();
    void RemapReferences(const kestrel::CloneMap& map) override { map.Remap(statManager); }
};

}  // namespace TovikSDK
