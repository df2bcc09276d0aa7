#pragma once
// Sends the simulator's reports: one worker thread posts them one at a time, in the order they were
// handed over, and each answer is delivered on the main thread. Owned by the app and reached as an
// engine service, so a scene load never cuts a post short; at exit the app waits (bounded) for the
// reports still queued.
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/WorkQueue.h"
#include "engine/net/HttpClient.h"

namespace kestrel {
class MainThreadQueue;
}

namespace TovikKestrel {

class ReportSender {
public:
    static constexpr std::chrono::seconds EXIT_WAIT{10};   // how long the destructor waits for the queue

    // Both must outlive the sender.
    ReportSender(kestrel::HttpClient& http, kestrel::MainThreadQueue& mainThread);
    // Waits up to EXIT_WAIT for queued reports, then stops; what is still queued is dropped.
    ~ReportSender();
    ReportSender(const ReportSender&) = delete;
    ReportSender& operator=(const ReportSender&) = delete;

    // Queues one form post; done (may be empty) runs on the main thread with the answer. The
    // report does not count as the engine's work in flight: nothing in the game waits for it.
    void Send(std::string url, kestrel::FormFields fields, kestrel::HttpCallback done);
    // Waits until every report handed over so far has been answered, or the timeout passes.
    // True when none is left.
    bool Flush(std::chrono::milliseconds timeout);
    // Reports queued or being sent.
    int Pending() const;
    // For the end of the process: waits up to `wait` for the reports handed over, then drops those
    // still queued and aborts the post under way (through the client, whose transfers all end).
    // Returns how many reports were not delivered. The destructor then waits for nothing.
    int Close(std::chrono::milliseconds wait);

private:
    struct Report {
        std::string url;
        kestrel::FormFields fields;
        kestrel::HttpCallback done;
    };
    void Run();

    kestrel::HttpClient& http;
    kestrel::MainThreadQueue& mainThread;
    kestrel::WorkQueue<Report> reports;   // stopped by Close or the destructor
    std::thread worker;                   // last: starts once everything above exists
};

}  // namespace TovikKestrel
