#pragma once
// The preferences store: typed integers, floats and texts by key. One value of one type per key;
// a set overwrites value and type; a typed get returns the default when the key holds another
// type. Reads see writes at once. Save() makes everything written so far durable in one step.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrel {

using PrefValue = std::variant<int32_t, float, std::string>;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    virtual int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Writes to persistent storage; a no-op for the in-memory form. Returns false when the write failed
    // (logged by the store); the values stay in memory and the next save tries again.
    virtual bool Save() = 0;

    // Every key with its value, sorted by key (for the automation dump and tests).
    virtual std::vector<std::pair<std::string, PrefValue>> Entries() const = 0;
    virtual std::optional<PrefValue> Get(const std::string& key) const = 0;
};

}  // namespace kestrel
