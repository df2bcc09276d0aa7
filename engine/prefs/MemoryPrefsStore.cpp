/*
 * Keeps preferences in a sorted map. The typed getters go through Find and Typed, the typed
 * setters through Set, which reports whether the stored value really changed. Sets and deletes
 * advance the change counter first, even when they leave the values as they were.
 */
#include "engine/prefs/MemoryPrefsStore.h"

#include <cstring>

namespace kestrel {
namespace {

template <typename T>
T Typed(const PrefValue* value, const T& defaultValue)
{
    // get_if gives null for another type, so nothing is converted: an int 5 read as a float yields
    // the default.
    const T* stored = value ? std::get_if<T>(value) : nullptr;
    return stored ? *stored : defaultValue;
}

// The same type and the same bits (a float's sign of zero and its NaN count).
bool SameValue(const PrefValue& a, const PrefValue& b)
{
    if (a.index() != b.index())
        return false;
    // Compared by bytes, because == calls 0.0f and -0.0f equal and a NaN unequal to itself.
    if (const float* f = std::get_if<float>(&a))
        return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
}

}  // namespace

const PrefValue* MemoryPrefsStore::Find(std::string_view key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t MemoryPrefsStore::GetInt(std::string_view key, int32_t defaultValue) const
{
    return Typed(Find(key), defaultValue);
}

float MemoryPrefsStore::GetFloat(std::string_view key, float defaultValue) const
{
    return Typed(Find(key), defaultValue);
}

std::string MemoryPrefsStore::GetString(std::string_view key, const std::string& defaultValue) const
{
    return Typed(Find(key), defaultValue);
}

void MemoryPrefsStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void MemoryPrefsStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void MemoryPrefsStore::SetString(std::string_view key, const std::string& value) { Set(key, value); }

bool MemoryPrefsStore::Set(std::string_view key, PrefValue value)
{
    Changed();
    auto it = values_.find(key);
    // The map's comparator accepts a string_view, so a key string is built only when a new entry
    // goes in.
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        return true;
    }
    if (SameValue(it->second, value))
        return false;
    it->second = std::move(value);
    return true;
}

bool MemoryPrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void MemoryPrefsStore::DeleteKey(std::string_view key)
{
    Changed();
    if (auto it = values_.find(key); it != values_.end())
        values_.erase(it);
}

void MemoryPrefsStore::DeleteAll()
{
    Changed();
    values_.clear();
}

std::vector<std::pair<std::string, PrefValue>> MemoryPrefsStore::Entries() const
{
    // The map's order makes the copy come out sorted by key.
    return {values_.begin(), values_.end()};
}

std::optional<PrefValue> MemoryPrefsStore::Get(std::string_view key) const
{
    if (const PrefValue* value = Find(key))
        return *value;
    return std::nullopt;
}

}  // namespace kestrel
