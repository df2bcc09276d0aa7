#pragma once
// An HTTP client for the simulator's tests: records every form post in order, answers "OK" at once
// (on the caller's thread), and can hold blocking posts until the test lets them go or aborts them.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace TovikKestrel::testing {

class FakeHttp : public kestrel::HttpClient {
public:
    struct Post {
        std::string url;
        kestrel::FormFields fields;
    };

    void Get(const std::string& url, kestrel::HttpCallback done) override { done(Answer()); }
    void PostForm(const std::string& url, const kestrel::FormFields& fields, kestrel::HttpCallback done) override
    {
        Record(url, fields);
        done(Answer());
    }
    kestrel::HttpResponse GetBlocking(const std::string&) override { return Answer(); }
    kestrel::HttpResponse PostFormBlocking(const std::string& url, const kestrel::FormFields& fields) override
    {
        std::unique_lock lock(mutex);
        ++inside;
        maxInside = std::max(maxInside, inside);
        released.wait(lock, [this] { return !holding || aborted; });
        --inside;
        if (aborted)
            return {false, 0, "", "aborted"};
        posts.push_back({url, fields});
        return Answer();
    }
    void AbortTransfers() override
    {
        {
            std::lock_guard lock(mutex);
            aborted = true;
        }
        released.notify_all();
    }

    // Blocking posts wait until Release().
    void Hold()
    {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    std::vector<Post> Posts()
    {
        std::lock_guard lock(mutex);
        return posts;
    }
    int MaxConcurrentPosts()
    {
        std::lock_guard lock(mutex);
        return maxInside;
    }

private:
    static kestrel::HttpResponse Answer() { return {true, 200, "OK", ""}; }
    void Record(const std::string& url, const kestrel::FormFields& fields)
    {
        std::lock_guard lock(mutex);
        posts.push_back({url, fields});
    }
    std::mutex mutex;
    std::condition_variable released;
    std::vector<Post> posts;
    bool holding = false;
    bool aborted = false;
    int inside = 0;
    int maxInside = 0;
};

// The value of a form field, or "<missing>".
inline std::string FieldOf(const kestrel::FormFields& fields, const std::string& name)
{
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return "<missing>";
}

}  // namespace TovikKestrel::testing
