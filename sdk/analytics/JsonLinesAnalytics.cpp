/*
 * Formats events as JSON text on the calling thread and appends them to a file from a worker
 * thread. Record queues a finished line under the mutex; Work takes the whole queue as one batch,
 * releases the mutex and passes the batch to WriteAll. Flush and the destructor rely on the same
 * guarded queue and flags, while the file descriptor belongs to the worker until it has been
 * joined.
 */
#include "sdk/analytics/JsonLinesAnalytics.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace kestrel::sdk {

// The thread starts in the initializer list. worker is the last member declared, so the mutex,
// queue and flags that Work reads already exist by then.
JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, std::function<int64_t()> nowMs)
    : path(std::move(file)), nowMs(std::move(nowMs)), worker([this] { Work(); })
{
}

JsonLinesAnalytics::~JsonLinesAnalytics()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    // Work returns only once pending is empty, so the queued lines still go through fd; closing it
    // before the join would cut them off.
    worker.join();
    if (fd >= 0)
        ::close(fd);
}

void JsonLinesAnalytics::Record(const std::string& name, const std::vector<AnalyticsParameter>& parameters)
{
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& p : parameters)
        params[p.name] = p.value;
    nlohmann::ordered_json line;
    line["time"] = double(nowMs ? nowMs() : 0) / 1000.0;
    line["event"] = name;
    line["params"] = params;
    // Invalid UTF-8 in a name or value is replaced rather than losing the event.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    {
        std::lock_guard lock(mutex);
        pending.push_back(std::move(text));
    }
    wake.notify_one();
}

bool JsonLinesAnalytics::Flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    // An empty queue is not enough: Work empties pending before it writes, so writing covers the
    // batch that is in neither place yet.
    return drained.wait_for(lock, timeout, [this] { return pending.empty() && !writing; });
}

void JsonLinesAnalytics::Work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !pending.empty(); });
        if (pending.empty()) {
            if (stopping)
                return;
            continue;
        }
        std::string batch;
        while (!pending.empty()) {
            batch += pending.front();
            pending.pop_front();
        }
        writing = true;
        lock.unlock();
        WriteAll(batch);
        lock.lock();
        writing = false;
        if (pending.empty())
            drained.notify_all();
    }
}

bool JsonLinesAnalytics::WriteAll(const std::string& lines)
{
    if (fd < 0)
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const char* data = lines.data();
    size_t left = lines.size();
    while (fd >= 0 && left > 0) {
        // One call for the whole batch: the kernel appends it entire unless the disk fills up.
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A write may take part of the batch; the next one continues behind the bytes already
        // accepted.
        data += n;
        left -= size_t(n);
    }
    if (fd >= 0 && left == 0)
        return true;
    if (!failureLogged) {
        failureLogged = true;
        Log::Error("Analytics: cannot write events to " + path.string() + ": " + std::strerror(errno) +
                   "; events that cannot be written are lost (this is logged once)");
    }
    return false;
}

}  // namespace kestrel::sdk
