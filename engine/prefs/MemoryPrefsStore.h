#pragma once
// Preferences held only in memory: the store for tests, tools and runs without a data folder.
// Main-thread use only.
#include <map>

#include "engine/prefs/PrefsStore.h"

namespace kestrel {

class MemoryPrefsStore final : public PrefsStore {
public:
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, const std::string& defaultValue = "") const override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, const std::string& value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    std::vector<std::pair<std::string, PrefValue>> Entries() const override;
    std::optional<PrefValue> Get(std::string_view key) const override;

    // Replaces a key's value and type in one step (used when loading a saved store). False when
    // the key already held that value: the same type and the same bits.
    bool Set(std::string_view key, PrefValue value);
    // A pointer to the key's value, or null; valid until the key is next set or deleted.
    const PrefValue* Find(std::string_view key) const;

protected:
    bool Commit() override { return true; }

private:
    // std::string orders bytewise (unsigned), so UTF-8 keys come out in code-point order.
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace kestrel
