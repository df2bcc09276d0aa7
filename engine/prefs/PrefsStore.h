#pragma once
// The preferences store: typed integers, floats and texts by key. One value of one type per key;
// a set overwrites value and type; a typed get returns the default when the key holds another
// type. Reads see writes at once; a set that leaves the key as it was (the same type and the same
// bits) changes nothing, so the next save has nothing to write for it. Save() makes everything
// written so far durable in one step.
// One player action may write many keys and ask for several saves on the way; a PrefsTransaction
// around the action turns those saves into one, at its end, so a kill leaves the store as it was
// before the action or after it, never in between.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrel {

using PrefValue = std::variant<int32_t, float, std::string>;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    // Keys are looked up as they are given (a literal costs no copy).
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, const std::string& defaultValue = "") const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, const std::string& value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes to persistent storage; a no-op for the in-memory form. Returns false when the write failed
    // (logged by the store); the values stay in memory and the next save tries again. Inside a
    // PrefsTransaction it only notes that a save is due and returns true.
    bool Save();

    // Every key with its value, sorted by key (for the automation dump and tests).
    virtual std::vector<std::pair<std::string, PrefValue>> Entries() const = 0;
    virtual std::optional<PrefValue> Get(std::string_view key) const = 0;

    // How many saves outside a transaction went to storage so far (for tests of one commit per action).
    int CommitCount() const { return commits_; }
    // Moves on at every set, delete and delete-all: while it stands, every value reads as before,
    // so a caller that watches one key need not look it up again.
    uint64_t Changes() const { return changes_; }

protected:
    void Changed() { ++changes_; }
    // Writes everything pending in one step; what Save() does outside a transaction.
    virtual bool Commit() = 0;

private:
    friend class PrefsTransaction;
    int openTransactions_ = 0;
    bool saveDue_ = false;
    int commits_ = 0;
    uint64_t changes_ = 0;
};

// Scope of one action's writes: saves asked for inside it become one save when the outermost
// scope closes (none when nothing asked for one, so a scope never adds a commit of its own).
// Scopes nest; an inner one only adds to the outer.
class PrefsTransaction {
public:
    explicit PrefsTransaction(PrefsStore& store);
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

private:
    PrefsStore& store;
};

}  // namespace kestrel
