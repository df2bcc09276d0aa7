/*
 * Fetches a JSON object of settings from a file or an HTTP address and serves its values by key.
 * Fetch lets one request run at a time: a file is read on a reader thread, an HTTP body arrives
 * through the client, and both end in Finish, which puts the values aside in fetched and answers
 * the waiting callbacks. Activate moves fetched over active and saves it for the next start;
 * GetValue looks in active before defaults. Completions hold a weak pointer to State, so they do
 * nothing once the service is gone.
 */
#include "sdk/remote_config/RemoteConfigService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/WholeFile.h"
#include "engine/text/PercentDecoding.h"

namespace kestrel::sdk {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::string>;
using nlohmann::json;

constexpr const char* kActiveFileName = "remote-config-active.json";

int64_t SystemNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool StartsWithNoCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// What one read of the source produced: the values, or why there are none.
struct Outcome {
    bool ok = false;
    Values values;
    std::string why;
};

Outcome ParseDocument(const std::string& text)
{
    if (text.size() > REMOTE_DOCUMENT_MAX_BYTES)
        return {false, {}, "the document holds " + std::to_string(text.size()) + " bytes, more than the " +
                               std::to_string(REMOTE_DOCUMENT_MAX_BYTES) + " a document may have"};
    Outcome outcome;
    // With exceptions off, a syntax error comes back as a discarded value, which has to be tested
    // before the document is used. Empty text ends there too and gets its own message.
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        outcome.why = text.empty() ? "the document is empty" : "the document is not valid JSON";
        return outcome;
    }
    if (!doc.is_object()) {
        outcome.why = std::string("the document is not a JSON object but ") + doc.type_name();
        return outcome;
    }
    // For example {"a":"x","b":7,"c":[1,2]} gives the texts x, 7 and [1,2]; a string loses its
    // quotes, other values keep their JSON spelling.
    for (const auto& [key, value] : doc.items())
        outcome.values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    outcome.ok = true;
    return outcome;
}

// Reads a whole document file. Only a regular file of at most REMOTE_DOCUMENT_MAX_BYTES is read:
// a pipe or a device could block the reader or never end, and a huge file would take the memory.
bool ReadDocumentFile(const fs::path& path, std::string& text, std::string& why)
{
    // Non-blocking, so that opening a pipe that has no writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    // The failed checks set ok instead of returning, so that the read loop is skipped and the
    // descriptor is still closed below.
    if (!ok) {
        why = "cannot read " + path.string() + ": " + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        why = path.string() + " is not a regular file";
        ok = false;
    } else if (std::uintmax_t(info.st_size) > REMOTE_DOCUMENT_MAX_BYTES) {
        why = path.string() + " holds " + std::to_string(info.st_size) + " bytes, more than the " +
              std::to_string(REMOTE_DOCUMENT_MAX_BYTES) + " a document may have";
        ok = false;
    }
    text.clear();
    char buffer[64 * 1024];
    while (ok) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = "cannot read " + path.string() + ": " + std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            // The size is tested again before each append because the one from fstat may be out of
            // date; text therefore never grows past the limit.
            break;
        } else if (text.size() + std::size_t(got) > REMOTE_DOCUMENT_MAX_BYTES) {  // it grew while read
            why = path.string() + " holds more than the " + std::to_string(REMOTE_DOCUMENT_MAX_BYTES) +
                  " bytes a document may have";
            ok = false;
        } else {
            text.append(buffer, std::size_t(got));
        }
    }
    ::close(fd);
    return ok;
}

Outcome ReadFileSource(const fs::path& path)
{
    std::string text;
    Outcome outcome;
    if (!ReadDocumentFile(path, text, outcome.why))
        return outcome;
    return ParseDocument(text);
}

// A file:// address as a local path; nullopt when it names another host.
std::optional<fs::path> FileAddressPath(const std::string& address)
{
    std::string rest = address.substr(std::strlen("file://"));
    if (StartsWithNoCase(rest, "localhost/"))
        rest.erase(0, std::strlen("localhost"));
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    return fs::path(PercentDecoded(rest, PlusSign::Kept));
}

}  // namespace

bool ParseRemoteDocument(const std::string& text, std::map<std::string, std::string>& values, std::string& why)
{
    Outcome outcome = ParseDocument(text);
    values = std::move(outcome.values);
    why = std::move(outcome.why);
    return outcome.ok;
}

// Everything here is touched on the main thread only; workers get copies and post outcomes back.
struct RemoteConfigService::State {
    State(MainThreadQueue& queue, HttpClient& http, fs::path dataDir, std::string source)
        : queue(queue), http(http), dataDir(std::move(dataDir)), source(std::move(source))
    {
    }

    ~State()
    {
        // A std::thread destroyed while still joinable terminates the program. The outcome the
        // reader posts finds its weak pointer expired.
        if (reader.joinable())
            reader.join();
    }

    fs::path ActiveFile() const { return dataDir / kActiveFileName; }

    void LoadActive()
    {
        fs::path file = ActiveFile();
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            Log::Info("remote config: no activated values saved yet in " + file.string());
            return;
        }
        std::string text, why;
        if (!ReadDocumentFile(file, text, why)) {
            Log::Error("remote config: ignoring the activated values: " + why);
            return;
        }
        json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
        // A discarded parse result is not an object either, so this one test also covers text that
        // is not JSON.
        bool valid = doc.is_object();
        if (valid)
            for (const auto& [key, value] : doc.items())
                valid = valid && value.is_string();
        // All members are checked before the first is copied, so a file with one number among its
        // texts leaves active empty rather than half filled.
        if (!valid) {
            Log::Error("remote config: ignoring " + file.string() + ": not an object of text values");
            return;
        }
        for (const auto& [key, value] : doc.items())
            active[key] = value.get<std::string>();
    }

    // Writes the whole active set in the form LoadActive accepts, an object of strings. A failure
    // is logged and the values stay in force in memory.
    void SaveActive()
    {
        json doc = json::object();
        for (const auto& [key, value] : active)
            doc[key] = value;
        const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        const std::string why = WriteFileWhole(ActiveFile(), text, Durability::Synced);
        if (!why.empty())
            Log::Error("remote config: activated values not saved: " + why);
    }

    void Finish(Outcome outcome)
    {
        // Cleared before the callbacks run, so that a Fetch made from one of them starts a new
        // request instead of joining the finished one.
        inFlight = false;
        if (outcome.ok) {
            // Replaces a set that was fetched earlier but not yet activated. The failure branch
            // leaves such a set, the last success time and info.fetchTimeMs as they were.
            fetched = std::move(outcome.values);
            lastSuccessMs = nowMs();
            info = LastFetchInfo{FetchStatus::Success, FailureReason::None, *lastSuccessMs, 0};
        } else {
            Log::Error("remote config: fetch from " + source + " failed: " + outcome.why);
            info.status = FetchStatus::Failure;
            info.reason = FailureReason::Error;
        }
        // A source that could not be read or held no usable document is a faulted request: the
        // caller must not take the values in force for fresh ones.
        FetchResult result;
        result.faulted = !outcome.ok;
        if (result.faulted)
            result.error = outcome.why;
        // Moved out first: a callback may start the next fetch.
        auto waiting = std::move(waiters);
        waiters.clear();
        for (auto& done : waiting)
            if (done)
                done(result);
    }

    MainThreadQueue& queue;
    HttpClient& http;
    fs::path dataDir;
    std::string source;
    std::function<int64_t()> nowMs = SystemNowMs;
    Values defaults;
    Values active;
    // Empty optional means nothing is waiting; a fetched document of {} is a set of its own, and
    // activating it clears the active values.
    std::optional<Values> fetched;
    LastFetchInfo info;
    std::optional<int64_t> lastSuccessMs;
    bool inFlight = false;
    std::vector<std::function<void(const FetchResult&)>> waiters;
    std::thread reader;
};

RemoteConfigService::RemoteConfigService(MainThreadQueue& queue, HttpClient& http, std::filesystem::path dataDir,
                                         std::string source)
    : state(std::make_shared<State>(queue, http, std::move(dataDir), std::move(source)))
{
    state->LoadActive();
}

RemoteConfigService::~RemoteConfigService() = default;

void RemoteConfigService::SetClock(std::function<int64_t()> nowMs)
{
    // An empty function restores the system clock, so nowMs can be called without a check.
    state->nowMs = nowMs ? std::move(nowMs) : std::function<int64_t()>(SystemNowMs);
}

void RemoteConfigService::CheckAndFixDependencies(std::function<void(int status)> done)
{
    // No dependency is examined: the status is 0 in each case, posted to the queue rather than
    // passed to done directly.
    std::weak_ptr<State> weak = state;
    state->queue.Post([weak, done = std::move(done)] {
        if (weak.lock() && done)
            done(0);
    });
}

void RemoteConfigService::SetDefaults(std::map<std::string, std::string> defaults)
{
    state->defaults = std::move(defaults);
}

void RemoteConfigService::Fetch(int cacheExpirySeconds, std::function<void(const FetchResult&)> done)
{
    State& s = *state;
    std::weak_ptr<State> weak = state;
    // The joining caller's cacheExpirySeconds is not looked at; its callback gets whatever the
    // running request yields.
    if (s.inFlight) {
        s.waiters.push_back(std::move(done));
        return;
    }
    // With an expiry of 60 and a success at 100000 ms, a call at 159999 is answered without a read
    // (59999 < 60000) and one at 160000 reads the source. Zero or a negative expiry forces a read.
    // The product is taken in 64 bits because a large number of seconds times 1000 can exceed an
    // int.
    if (cacheExpirySeconds > 0 && s.lastSuccessMs && s.nowMs() - *s.lastSuccessMs < int64_t(cacheExpirySeconds) * 1000) {
        s.info.status = FetchStatus::Success;
        s.info.reason = FailureReason::None;
        s.queue.Post([weak, done = std::move(done)] {
            if (weak.lock() && done)
                done(FetchResult{});
        });
        return;
    }

    // The flag, the waiter and the Pending status are set before the request starts, because
    // Finish clears the flag, empties the waiters and overwrites the status.
    s.inFlight = true;
    s.waiters.push_back(std::move(done));
    s.info.status = FetchStatus::Pending;
    s.info.reason = FailureReason::None;

    if (StartsWithNoCase(s.source, "http://") || StartsWithNoCase(s.source, "https://")) {
        // The document is parsed on the main thread; configuration documents are small.
        s.http.Get(s.source, [weak](const HttpResponse& response) {
            // The locked pointer keeps State in existence until Finish returns, even if a callback
            // destroys the service.
            std::shared_ptr<State> alive = weak.lock();
            if (!alive)
                return;
            Outcome outcome;
            if (response.success)
                outcome = ParseDocument(response.body);
            else
                outcome.why = response.error;
            alive->Finish(std::move(outcome));
        });
        return;
    }

    std::optional<fs::path> path;
    if (StartsWithNoCase(s.source, "file://"))
        path = FileAddressPath(s.source);
    else if (!s.source.empty())
        path = fs::path(s.source);
    if (!path) {
        Outcome outcome;
        outcome.why = s.source.empty() ? "no source configured" : "unsupported address";
        s.queue.Post([weak, outcome = std::move(outcome)]() mutable {
            if (auto alive = weak.lock())
                alive->Finish(std::move(outcome));
        });
        return;
    }
    // The previous reader posted its outcome, which has run (inFlight was cleared), so this join
    // waits at most for that thread's last instructions.
    if (s.reader.joinable())
        s.reader.join();
    // The thread works on a copy of the path and only passes the weak pointer on. If it locked the
    // pointer, it could become the last owner, and State's destructor would then join the thread
    // it runs on.
    s.reader = std::thread([weak, path = *path, &queue = s.queue, token = WorkToken(s.queue)] {
        Outcome outcome = ReadFileSource(path);
        queue.Post([weak, outcome = std::move(outcome)]() mutable {
            if (auto alive = weak.lock())
                alive->Finish(std::move(outcome));
        });
    });
}

LastFetchInfo RemoteConfigService::Info() const
{
    return state->info;
}

void RemoteConfigService::Activate(std::function<void(bool changed)> done)
{
    State& s = *state;
    bool changed = false;
    if (s.fetched) {
        // Compared before the move, which leaves the fetched map without its contents. When no set
        // is waiting, nothing is saved and changed stays false.
        changed = *s.fetched != s.active;
        s.active = std::move(*s.fetched);
        // Moving the map out does not empty the optional; without the reset a second Activate
        // would replace the active values with the moved-from map.
        s.fetched.reset();
        s.SaveActive();
    }
    std::weak_ptr<State> weak = state;
    s.queue.Post([weak, changed, done = std::move(done)] {
        if (weak.lock() && done)
            done(changed);
    });
}

std::string RemoteConfigService::GetValue(const std::string& key) const
{
    // Presence decides, not content: a key that is active with an empty text still hides its
    // default.
    if (auto it = state->active.find(key); it != state->active.end())
        return it->second;
    if (auto it = state->defaults.find(key); it != state->defaults.end())
        return it->second;
    return {};
}

}  // namespace kestrel::sdk
