#pragma once
// Preferences kept in dataDir/prefs.sqlite: everything is loaded at open and served from memory;
// Save() writes all changes since the last save in one transaction. Main-thread use only.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsStore.h"

namespace kestrel {

class SqlitePrefsStore final : public PrefsStore {
public:
    // Opens or creates the store, creating dataDir if needed. A file that is damaged or not ours is
    // moved aside (never deleted) and a fresh store is started. Returns null only when no usable
    // store can be made there (the reason is logged); the caller then falls back to memory.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& dataDir);

    // Saves what is pending, so a normal quit keeps everything.
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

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

    // Where a bad store file found at open was moved to, if one was.
    std::optional<std::filesystem::path> MovedAsidePath() const { return movedAside_; }
    const std::filesystem::path& FilePath() const { return path_; }

protected:
    // Costs one fsync of the write-ahead log when something changed; nothing otherwise.
    bool Commit() override;

private:
    struct Db;  // the connection and its statements; keeps sqlite3.h out of this header
    SqlitePrefsStore(std::filesystem::path path, std::unique_ptr<Db> db, MemoryPrefsStore values);

    // A key that differs from the file from here on (until the next good save).
    void MarkDirty(std::string_view key)
    {
        if (dirty_.find(key) == dirty_.end())
            dirty_.emplace(key);
    }

    std::filesystem::path path_;
    std::unique_ptr<Db> db_;
    MemoryPrefsStore values_;  // the truth for reads: the file plus everything pending
    // Pending since the last good save: a wipe of the table (applied first), then each key here is
    // written from values_ or deleted when values_ no longer has it. A key not here holds in
    // values_ what the file holds, so a set that leaves values_ as it was marks nothing.
    bool clearAll_ = false;
    std::set<std::string, std::less<>> dirty_;
    std::optional<std::filesystem::path> movedAside_;
};

}  // namespace kestrel
