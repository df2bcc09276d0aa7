#pragma once
// HttpClient over libcurl. Asynchronous requests run on two worker threads fed by a queue; each
// completion is posted to the main-thread queue and counted as work in flight until it is posted.
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"

namespace kestrel {

class CurlHttpClient : public HttpClient {
public:
    // The queue must outlive the client. KESTREL_CA_FILE, when set, names the CA bundle.
    explicit CurlHttpClient(MainThreadQueue& queue);
    // Stops the workers: a transfer under way is aborted, queued requests are dropped; neither
    // posts a completion. Returns once no worker runs.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // PEM bundle of trusted certificate authorities used instead of the system store; empty
    // restores the system store. Applies to requests started afterwards. Verification stays on.
    void SetCaFile(const std::string& path);

    void Get(const std::string& url, HttpCallback done) override;
    void PostForm(const std::string& url, const FormFields& fields, HttpCallback done) override;
    HttpResponse GetBlocking(const std::string& url) override;
    HttpResponse PostFormBlocking(const std::string& url, const FormFields& fields) override;
    // A transfer notices within about a second (curl's progress calls slow to one a second while
    // nothing moves).
    void AbortTransfers() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace kestrel
