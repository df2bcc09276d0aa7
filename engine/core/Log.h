#pragma once
// One logger for the whole process: levels, standard error and a log file in the data folder.
// Thread-safe. Noisy channels are off unless switched on.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace kestrel {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    // A debug line on a named channel; written only when the channel is switched on.
    static void Debug(std::string_view channel, std::string_view message);
    // A warning that bad data may raise once per piece, thousands of times in a frame. The first
    // of its kind is written at once; the later ones are only counted, and FlushRepeated() writes
    // one line with the last of them and the count. The engine flushes at every scene load and
    // when it ends.
    static void RepeatedWarning(std::string_view kind, std::string_view message);
    static void FlushRepeated();

    static void EnableChannel(const std::string& channel);
    static void SetMinimumLevel(LogLevel level);   // for standard error; the file takes every level
    static void SetStderrEnabled(bool enabled);
    // Opens (appending) the log file; an empty path closes it.
    static void SetFile(const std::filesystem::path& path);

    // Tests capture lines here; returns what was written since the last call.
    static void StartCapture();
    static std::string TakeCaptured();
};

}  // namespace kestrel
