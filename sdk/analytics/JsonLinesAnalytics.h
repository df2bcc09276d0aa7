#pragma once
// The analytics service of a real run: each event becomes one JSON line appended to a file
// ({"time": seconds with milliseconds, "event": name, "params": {name: text}}). A worker thread does
// the writing, so sending never waits on the disk; each write hands the kernel whole lines only, so
// a killed process leaves no half line. A failed write is logged once and the events are dropped.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sdk/analytics/Analytics.h"

namespace kestrel::sdk {

class JsonLinesAnalytics : public Analytics {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";

    // nowMs: milliseconds since 1970 UTC at the moment of sending (the engine's clock).
    JsonLinesAnalytics(std::filesystem::path file, std::function<int64_t()> nowMs);
    // Writes every line sent so far, then stops the worker.
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    // Waits until every line sent so far has been handed to the file, or the timeout passes.
    bool Flush(std::chrono::milliseconds timeout);
    const std::filesystem::path& Path() const { return path; }

protected:
    void Record(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

private:
    void Work();
    bool WriteAll(const std::string& lines);

    std::filesystem::path path;
    std::function<int64_t()> nowMs;
    std::mutex mutex;
    std::condition_variable wake, drained;
    std::deque<std::string> pending;   // whole lines, each ending in a newline
    bool writing = false;              // the worker holds lines taken from pending
    bool stopping = false;
    bool failureLogged = false;        // worker only
    int fd = -1;                       // worker only; opened at the first write
    std::thread worker;
};

}  // namespace kestrel::sdk
