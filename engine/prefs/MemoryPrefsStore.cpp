#include "engine/prefs/MemoryPrefsStore.h"

namespace kestrel {
namespace {

template <typename T>
T Typed(const std::map<std::string, PrefValue>& values, const std::string& key, const T& defaultValue)
{
    auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    const T* stored = std::get_if<T>(&it->second);
    return stored ? *stored : defaultValue;
}

}  // namespace

int32_t MemoryPrefsStore::GetInt(const std::string& key, int32_t defaultValue) const
{
    return Typed(values_, key, defaultValue);
}

float MemoryPrefsStore::GetFloat(const std::string& key, float defaultValue) const
{
    return Typed(values_, key, defaultValue);
}

std::string MemoryPrefsStore::GetString(const std::string& key, const std::string& defaultValue) const
{
    return Typed(values_, key, defaultValue);
}

void MemoryPrefsStore::SetInt(const std::string& key, int32_t value) { Set(key, value); }
void MemoryPrefsStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void MemoryPrefsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void MemoryPrefsStore::Set(const std::string& key, PrefValue value)
{
    values_.insert_or_assign(key, std::move(value));
}

bool MemoryPrefsStore::HasKey(const std::string& key) const { return values_.contains(key); }

void MemoryPrefsStore::DeleteKey(const std::string& key) { values_.erase(key); }

void MemoryPrefsStore::DeleteAll() { values_.clear(); }

std::vector<std::pair<std::string, PrefValue>> MemoryPrefsStore::Entries() const
{
    return {values_.begin(), values_.end()};
}

std::optional<PrefValue> MemoryPrefsStore::Get(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

}  // namespace kestrel
