#include "simulator/ReportSender.h"

namespace TovikKestrel {

ReportSender::ReportSender(kestrel::HttpClient& http, kestrel::MainThreadQueue& mainThread)
    : http(http), mainThread(mainThread), worker([this] { Run(); })
{
}

ReportSender::~ReportSender()
{
    bool wasClosed = false;
    {
        std::lock_guard lock(mutex);
        wasClosed = closed;
    }
    if (!wasClosed)
        Flush(EXIT_WAIT);
    std::deque<Report> dropped;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        dropped.swap(queue);
    }
    changed.notify_all();
    worker.join();   // a post under way ends within the client's own time-outs, or soon once aborted
}

int ReportSender::Close(std::chrono::milliseconds wait)
{
    Flush(wait);
    std::deque<Report> dropped;
    int unsent = 0;
    {
        std::lock_guard lock(mutex);
        closed = true;
        stopping = true;
        dropped.swap(queue);
        unsent = int(dropped.size()) + (sending ? 1 : 0);
    }
    changed.notify_all();
    if (unsent > 0)
        http.AbortTransfers();
    return unsent;   // dropped dies here, outside the lock: its callbacks' captures may run anything
}

void ReportSender::Send(std::string url, kestrel::FormFields fields, kestrel::HttpCallback done)
{
    {
        std::lock_guard lock(mutex);
        queue.push_back({std::move(url), std::move(fields), std::move(done)});
    }
    changed.notify_all();
}

bool ReportSender::Flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [this] { return queue.empty() && !sending; });
}

int ReportSender::Pending() const
{
    std::lock_guard lock(mutex);
    return int(queue.size()) + (sending ? 1 : 0);
}

void ReportSender::Run()
{
    for (;;) {
        Report report;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            report = std::move(queue.front());
            queue.pop_front();
            sending = true;
        }
        kestrel::HttpResponse answer = http.PostFormBlocking(report.url, report.fields);
        if (report.done)
            mainThread.Post([done = std::move(report.done), answer = std::move(answer)] { done(answer); });
        {
            std::lock_guard lock(mutex);
            sending = false;
        }
        changed.notify_all();
    }
}

}  // namespace TovikKestrel
