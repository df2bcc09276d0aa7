#pragma once
// Stand-in for the remote configuration service: fetches a JSON object of keys from a file or an
// http(s) address, keeps it aside until activated, and remembers the activated values across runs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "sdk/remote_config/RemoteValueSource.h"

namespace kestrel::sdk {

// The largest document a source may give, far above any real one; larger ones are refused and the
// values in force are kept.
inline constexpr std::size_t REMOTE_DOCUMENT_MAX_BYTES = 16 * 1024 * 1024;

// Reads a document's text: a JSON object whose members become texts (strings as they are, other
// values as compact JSON). False, with why set, when the text is no such document.
bool ParseRemoteDocument(const std::string& text, std::map<std::string, std::string>& values, std::string& why);

enum class FetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FailureReason { None = 0, Throttled = 1, Error = 2 };

struct LastFetchInfo {
    using FetchStatus = sdk::FetchStatus;
    using FailureReason = sdk::FailureReason;
    // Before any fetch has finished: Failure with reason None.
    FetchStatus status = FetchStatus::Failure;
    FailureReason reason = FailureReason::None;
    int64_t fetchTimeMs = 0;          // time of the last successful fetch, 0 when none
    int64_t throttledEndTimeMs = 0;
};

struct FetchResult {
    bool cancelled = false;
    bool faulted = false;   // no usable document: unreadable or unreachable source, HTTP error, bad JSON
    std::string error;      // why, set only when faulted
};

class RemoteConfigService : public RemoteValueSource {
public:
    // source: a file path, a file:// address or an http:// / https:// address. Loads the values
    // activated in an earlier run from dataDir; the source is not read here.
    RemoteConfigService(MainThreadQueue& queue, HttpClient& http, std::filesystem::path dataDir,
                        std::string source);
    // Waits for a file read under way; completions not yet drained are then dropped.
    ~RemoteConfigService();
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    // Milliseconds since the epoch; defaults to the system clock.
    void SetClock(std::function<int64_t()> nowMs);

    // Every call below is made on the main thread; every callback runs there, from the queue.
    void CheckAndFixDependencies(std::function<void(int status)> done);  // 0: available
    void SetDefaults(std::map<std::string, std::string> defaults);
    // A fetch within cacheExpirySeconds of the last successful one reports Success without reading
    // the source. A fetch asked for while one is in flight shares its outcome.
    void Fetch(int cacheExpirySeconds, std::function<void(const FetchResult&)> done);
    LastFetchInfo Info() const;
    // Makes the fetched values the active ones at once (replacing them entirely) and saves them.
    // done(changed): whether a fetched set was waiting and differed from the active one.
    void Activate(std::function<void(bool changed)> done = {});
    // Active value, else default, else empty.
    std::string GetValue(const std::string& key) const override;

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace kestrel::sdk
