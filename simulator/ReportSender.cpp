#include "simulator/ReportSender.h"
#include "engine/core/MainThreadQueue.h"

namespace TovikKestrel {

ReportSender::ReportSender(kestrel::HttpClient& http, kestrel::MainThreadQueue& mainThread)
    : http(http), mainThread(mainThread), worker([this] { Run(); })
{
}

ReportSender::~ReportSender()
{
    if (!reports.IsStopped())   // not closed yet
        Flush(EXIT_WAIT);
    reports.Stop();   // what is still queued dies here, outside the queue's lock
    worker.join();    // a post under way ends within the client's own time-outs, or soon once aborted
}

int ReportSender::Close(std::chrono::milliseconds wait)
{
    Flush(wait);
    kestrel::WorkQueue<Report>::Stopped stopped = reports.Stop();
    const int unsent = int(stopped.dropped.size()) + stopped.working;
    if (unsent > 0)
        http.AbortTransfers();
    return unsent;   // the dropped reports die here: their callbacks' captures may run anything
}

void ReportSender::Send(std::string url, kestrel::FormFields fields, kestrel::HttpCallback done)
{
    reports.Push({std::move(url), std::move(fields), std::move(done)});
}

bool ReportSender::Flush(std::chrono::milliseconds timeout) { return reports.WaitIdle(timeout); }

int ReportSender::Pending() const { return reports.Pending(); }

void ReportSender::Run()
{
    while (std::optional<Report> report = reports.Take()) {
        kestrel::HttpResponse answer = http.PostFormBlocking(report->url, report->fields);
        if (report->done)
            mainThread.Post([done = std::move(report->done), answer = std::move(answer)] { done(answer); });
        reports.Done();
    }
}

}  // namespace TovikKestrel
