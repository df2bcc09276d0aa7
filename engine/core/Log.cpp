/*
 * Sends each message to up to three places, a capture buffer, standard error and a file, from one
 * shared state behind a single mutex. Write does the output and takes the mutex itself. Debug and
 * RepeatedWarning consult the state first in an inner scope, which must end before they call
 * Write, because one thread cannot lock a std::mutex twice. Repeated warnings are tallied by kind
 * until FlushRepeated empties the tally.
 */
#include "engine/core/Log.h"

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

#include "engine/text/UtcText.h"

namespace kestrel {
namespace {

struct Repeats {
    long long count = 0;      // since the last flush, the written first one included
    std::string lastMessage;  // the latest one, not written yet
};

struct LogState {
    std::mutex mutex;
    std::map<std::string, Repeats, std::less<>> repeats;  // by kind, since the last flush
    std::set<std::string, std::less<>> channels;
    LogLevel minimum = LogLevel::Info;
    bool toStderr = true;
    FILE* file = nullptr;
    bool capturing = false;
    std::string captured;
};

LogState& State()
{
    // Built on the first call, so code that logs during static initialisation still finds it
    // ready.
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Captured lines carry no level or time, and the minimum level does not filter them.
    if (s.capturing) {
        s.captured.append(message);
        s.captured.push_back('\n');
    }
    // The explicit length is needed because a string_view need not end in a null.
    if (s.toStderr && level >= s.minimum)
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(message.size()), message.data());
    if (s.file) {
        const std::string stamp = UtcText(int64_t(std::time(nullptr)) * 1000, "%Y-%m-%dT%H:%M:%SZ");
        std::fprintf(s.file, "%s [%s] %.*s\n", stamp.c_str(), LevelName(level), int(message.size()), message.data());
        std::fflush(s.file);
    }
}

void Log::Debug(std::string_view channel, std::string_view message)
{
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        // An enabled channel still has to pass the minimum level for standard error, which starts
        // at Info; the file and the capture get the line regardless.
        if (!s.channels.contains(channel))
            return;
    }
    Write(LogLevel::Debug, message);
}

void Log::RepeatedWarning(std::string_view kind, std::string_view message)
{
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        auto it = s.repeats.find(kind);
        if (it != s.repeats.end()) {
            ++it->second.count;
            it->second.lastMessage.assign(message);
            return;
        }
        s.repeats.emplace(std::string(kind), Repeats{1, std::string()});
    }
    Write(LogLevel::Warning, message);
}

void Log::FlushRepeated()
{
    std::map<std::string, Repeats, std::less<>> repeats;
    {
        std::lock_guard lock(State().mutex);
        // Swapping empties the tally under the lock and lets the loop call Write without it. The
        // next warning of any kind then counts as a first one again.
        repeats.swap(State().repeats);
    }
    // Five warnings of one kind leave a count of 5: the first is already out, so the line reports
    // 4 more. A count of 1 has nothing left to tell.
    for (const auto& [kind, seen] : repeats)
        if (seen.count > 1)
            Write(LogLevel::Warning, seen.lastMessage + " (the last of " + std::to_string(seen.count - 1) + " more like this)");
}

void Log::EnableChannel(const std::string& channel)
{
    std::lock_guard lock(State().mutex);
    State().channels.insert(channel);
}

void Log::SetMinimumLevel(LogLevel level)
{
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

void Log::SetStderrEnabled(bool enabled)
{
    std::lock_guard lock(State().mutex);
    State().toStderr = enabled;
}

void Log::SetFile(const std::filesystem::path& path)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    // If the open fails the pointer stays null, and Write skips the file.
    if (!path.empty())
        s.file = std::fopen(path.c_str(), "a");
}

void Log::StartCapture()
{
    std::lock_guard lock(State().mutex);
    State().capturing = true;
    State().captured.clear();
}

std::string Log::TakeCaptured()
{
    std::lock_guard lock(State().mutex);
    std::string out;
    out.swap(State().captured);
    return out;
}

}  // namespace kestrel
