#pragma once
// Preferences held only in memory: the store for tests, tools and runs without a data folder.
// Main-thread use only.
#include <map>

#include "engine/prefs/PrefsStore.h"

namespace kestrel {

class MemoryPrefsStore final : public PrefsStore {
public:
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<std::pair<std::string, PrefValue>> Entries() const override;
    std::optional<PrefValue> Get(const std::string& key) const override;

    // Replaces a key's value and type in one step (used when loading a saved store).
    void Set(const std::string& key, PrefValue value);

protected:
    bool Commit() override { return true; }

private:
    // std::string orders bytewise (unsigned), so UTF-8 keys come out in code-point order.
    std::map<std::string, PrefValue> values_;
};

}  // namespace kestrel
