/*
 * Runs HTTP transfers through libcurl, with Perform doing the work for queued and blocking
 * requests alike. Get and PostForm wrap a request in a Job and push it; a worker takes it in Run,
 * performs it and posts the callback with the answer to the main-thread queue. The blocking calls
 * skip the queue and run Perform on the caller's thread. Both ways share the CA path, copied under
 * its mutex when a transfer starts, and the stopped state of the job queue, which ends transfers
 * early.
 */
#include "engine/net/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/WorkQueue.h"

namespace kestrel {
namespace {

constexpr long kConnectTimeoutMs = 10'000;
constexpr long kTotalTimeoutMs = 30'000;
// At most two queued requests run at once, so completions can be posted in another order than the
// requests were made.
constexpr int kWorkerCount = 2;

void InitCurlOnce()
{
    static std::once_flag once;
    // Never cleaned up: other threads may still hold handles while the process exits.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
    std::string text;
    bool tooLarge = false;  // the answer passed HTTP_BODY_MAX_BYTES and the transfer was stopped
};

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<Body*>(user);
    // Checked before appending, so the text never passes the limit: with a limit of 100 and 90
    // bytes held, a chunk of 10 is kept and one of 11 is refused whole.
    if (body->text.size() + size * count > HTTP_BODY_MAX_BYTES) {
        body->tooLarge = true;
        return 0;  // stops the transfer with a write error
    }
    body->text.append(data, size * count);
    return size * count;
}

int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

std::string Escape(CURL* curl, const std::string& text)
{
    // The length is passed so that a zero byte inside the text is escaped too instead of ending
    // it. The result is curl's memory and goes back through curl_free.
    char* escaped = curl_easy_escape(curl, text.data(), int(text.size()));
    if (!escaped)
        return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

// One transfer on the calling thread. form == nullptr makes it a GET.
HttpResponse Perform(const std::string& url, const FormFields* form, const std::string& caFile,
                     const std::atomic<bool>& abort)
{
    HttpResponse response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "could not create a transfer";
        return response;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    Body body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and worker threads do not mix
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(HTTP_BODY_MAX_BYTES));  // when the length is announced
    // Progress calls are off by default, and CheckAbort would never run without this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abort));

    std::string postBody;
    curl_slist* headers = nullptr;
    if (form) {
        for (const auto& [name, value] : *form) {
            if (!postBody.empty())
                postBody.push_back('&');
            // Escaping keeps a & or = inside a value apart from the separators: the fields q = "a
            // b" and n = "1" become q=a%20b&n=1.
            postBody += Escape(curl, name);
            postBody.push_back('=');
            postBody += Escape(curl, value);
        }
        // Without this curl may wait a second for a "100 Continue" some servers never send.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(postBody.size()));
        // Curl keeps this pointer and makes no copy, so postBody must stay alive and unchanged
        // until the transfer ends. Setting it also makes the request a POST, even for an empty
        // form.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.c_str());
    }

    CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(body.text);
    // Tested first because a stop by AppendBody comes back as a plain write error, which would
    // hide the real cause.
    if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.body.clear();
        response.error = "the answer is larger than " + std::to_string(HTTP_BODY_MAX_BYTES) + " bytes";
    } else if (result != CURLE_OK) {
        response.error = errorText[0] ? errorText : curl_easy_strerror(result);
    } else if (response.status < 200 || response.status > 299) {
        // The body stays filled here, so a caller can still read what the server sent with a 404.
        response.error = "HTTP " + std::to_string(response.status);
    } else {
        response.success = true;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}

}  // namespace

struct CurlHttpClient::Impl {
    struct Job {
        std::string url;
        std::optional<FormFields> form;
        HttpCallback done;
        WorkToken token;  // released after the completion is posted, or when the job is dropped
    };

    explicit Impl(MainThreadQueue& queue) : queue(queue)
    {
        // caFile is set without the lock because no worker exists yet.
        if (const char* env = std::getenv("KESTREL_CA_FILE"))
            caFile = env;
        for (int i = 0; i < kWorkerCount; ++i)
            workers.emplace_back([this] { Run(); });
    }

    ~Impl()
    {
        // Stop has to come before the joins, since a worker leaves Run only when Take gives it no
        // job.
        jobs.Stop();   // the jobs still queued die here, outside the queue's lock
        for (std::thread& worker : workers)
            worker.join();
    }

    std::string CaFile()
    {
        std::lock_guard lock(caMutex);
        return caFile;
    }

    void Enqueue(std::string url, std::optional<FormFields> form, HttpCallback done)
    {
        // A server that accepts and never answers must not hold a headless run's frames for the
        // whole transfer time-out.
        Job job{std::move(url), std::move(form), std::move(done), WorkToken(queue, MainThreadQueue::OUTSIDE_REQUEST_WAIT)};
        jobs.Push(std::move(job));
    }

    void Run()
    {
        while (std::optional<Job> job = jobs.Take()) {
            // The CA path is read here and not in Enqueue, so a queued request uses the path set
            // last before it starts.
            HttpResponse response = Perform(job->url, job->form ? &*job->form : nullptr, CaFile(), jobs.IsStopped());
            // After a stop the answer is thrown away, even if the transfer itself succeeded.
            if (!jobs.IsStopped() && job->done)
                queue.Post([done = std::move(job->done), response = std::move(response)] { done(response); });
            jobs.Done();
        }
    }

    MainThreadQueue& queue;
    WorkQueue<Job> jobs;   // stopped by AbortTransfers or the destructor
    std::mutex caMutex;
    std::string caFile;    // guarded by caMutex
    std::vector<std::thread> workers;
};

CurlHttpClient::CurlHttpClient(MainThreadQueue& queue)
{
    // Must precede Impl, whose constructor starts the threads that use curl.
    InitCurlOnce();
    impl = std::make_unique<Impl>(queue);
}

CurlHttpClient::~CurlHttpClient() = default;

void CurlHttpClient::SetCaFile(const std::string& path)
{
    std::lock_guard lock(impl->caMutex);
    impl->caFile = path;
}

void CurlHttpClient::Get(const std::string& url, HttpCallback done)
{
    impl->Enqueue(url, std::nullopt, std::move(done));
}

void CurlHttpClient::PostForm(const std::string& url, const FormFields& fields, HttpCallback done)
{
    // The fields are copied into the job. Even an empty list stays a POST, since Perform looks
    // only at whether a form is present.
    impl->Enqueue(url, fields, std::move(done));
}

void CurlHttpClient::AbortTransfers()
{
    impl->jobs.Stop();   // the jobs still queued die here, without a completion
}

HttpResponse CurlHttpClient::GetBlocking(const std::string& url)
{
    return Perform(url, nullptr, impl->CaFile(), impl->jobs.IsStopped());
}

HttpResponse CurlHttpClient::PostFormBlocking(const std::string& url, const FormFields& fields)
{
    return Perform(url, &fields, impl->CaFile(), impl->jobs.IsStopped());
}

}  // namespace kestrel
