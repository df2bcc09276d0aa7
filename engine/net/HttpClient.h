#pragma once
// HTTP client interface: GET and URL-encoded form posts. Requests run on worker threads; the
// completion is posted to the main-thread queue, so callbacks run on the main thread. TLS
// certificates are always verified.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

// Answers larger than this fail with a reason, their body dropped: no answer this game asks for
// comes near it, and an endless one must not take the memory.
inline constexpr std::size_t HTTP_BODY_MAX_BYTES = 16 * 1024 * 1024;

struct HttpResponse {
    bool success = false;      // transfer finished and the status was 2xx
    long status = 0;           // HTTP status, 0 when no answer came
    std::string body;          // answer text
    std::string error;         // reason when !success ("couldn't connect", "HTTP 404", ...)
};

// The outcome of a web request as the game tells them apart. A transfer cut part way is a connection
// error; a data processing error is the caller's own (the answer could not be used or stored).
enum class WebRequestResult { Success, ConnectionError, ProtocolError, DataProcessingError };
inline WebRequestResult ResultOf(const HttpResponse& r)
{
    if (r.success)
        return WebRequestResult::Success;
    return r.status >= 400 ? WebRequestResult::ProtocolError : WebRequestResult::ConnectionError;
}

using FormFields = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual void Get(const std::string& url, HttpCallback done) = 0;
    virtual void PostForm(const std::string& url, const FormFields& fields, HttpCallback done) = 0;
    // Blocking GET on the calling thread (for workers that already run off the main thread).
    virtual HttpResponse GetBlocking(const std::string& url) = 0;
    virtual HttpResponse PostFormBlocking(const std::string& url, const FormFields& fields) = 0;
    // For the end of the process: every transfer under way, blocking or not, ends soon with an
    // error, and later ones fail at once. Asynchronous ones post no completion.
    virtual void AbortTransfers() {}
};

}  // namespace kestrel
