#pragma once
// Scenes built by registered builder functions. A load by name takes effect at the start of the next
// frame; the last request of a frame wins.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kestrel {

class Engine;

class SceneManager {
public:
    using Builder = std::function<void(Engine&)>;

    void Register(const std::string& name, Builder builder) { builders[name] = std::move(builder); }
    bool Has(const std::string& name) const { return builders.contains(name); }
    void LoadScene(const std::string& name) { pending = name; }
    const std::string& ActiveSceneName() const { return active; }
    const std::optional<std::string>& PendingLoad() const { return pending; }
    int LoadsCompleted() const { return loadsCompleted; }

private:
    friend class Engine;
    std::map<std::string, Builder> builders;
    std::optional<std::string> pending;
    std::string active;
    int loadsCompleted = 0;
};

}  // namespace kestrel
