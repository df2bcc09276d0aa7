// kestrel-results: wires the command line, the store and the HTTP(S) server, and stops on SIGINT or
// SIGTERM after the requests in flight have been answered.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "server/GuardedHttpServer.h"
#include "server/GuardedHttpsServer.h"
#include "server/ResultServer.h"
#include "server/ResultStore.h"
#include "server/ServerOptions.h"

using namespace kestrel::results;

namespace {

constexpr int EXIT_USAGE = 2;

std::string HostInUrl(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    OptionsReading reading = ParseServerOptions(arguments);
    if (!reading.error.empty()) {
        std::cerr << "kestrel-results: " << reading.error << "\n" << "try 'kestrel-results --help'\n";
        return EXIT_USAGE;
    }
    const ServerOptions& options = reading.options;
    if (options.help) {
        std::cout << SERVER_USAGE;
        return 0;
    }

    // Stop signals are taken by one thread with sigwait, blocked everywhere else (the server's
    // worker threads inherit the mask), so stopping never runs inside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server

    bool secure = !options.certificatePath.empty();
    std::unique_ptr<httplib::Server> http;
    if (secure)
        http = std::make_unique<GuardedHttpsServer>(options.certificatePath.c_str(), options.keyPath.c_str());
    else
        http = std::make_unique<GuardedHttpServer>();
    if (!http->is_valid()) {
        std::cerr << "kestrel-results: cannot use the certificate " << options.certificatePath << " with the key "
                  << options.keyPath << "\n";
        return 1;
    }
    // Opened once the certificate is known to be good, so a bad one leaves no new file behind.
    std::unique_ptr<ResultStore> store;
    try {
        store = std::make_unique<ResultStore>(options.databasePath);
    } catch (const StoreError& error) {
        std::cerr << "kestrel-results: " << error.what() << "\n";
        return 1;
    }
    ResultServer results(*store);
    results.Mount(*http);

    int port = options.port;
    if (port == 0)
        port = http->bind_to_any_port(options.host);
    else if (!http->bind_to_port(options.host, port))
        port = -1;
    if (port <= 0) {
        std::cerr << "kestrel-results: cannot listen on " << HostInUrl(options.host) << ":" << options.port
                  << " (address in use or not available)\n";
        return 1;
    }
    std::cout << "kestrel-results: listening on " << (secure ? "https" : "http") << "://" << HostInUrl(options.host)
              << ":" << port << "/" << std::endl;

    std::atomic<bool> listenEnded = false;
    std::atomic<bool> stopRequested = false;
    std::thread signalWaiter([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        if (listenEnded)
            return;  // woken by main below
        stopRequested = true;
        // stop() does nothing before the accept loop runs, so a signal that comes early waits for it.
        while (!http->is_running() && !listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!listenEnded)
            http->stop();
    });

    bool listened = http->listen_after_bind();
    listenEnded = true;
    if (!stopRequested)
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    if (!listened && !stopRequested) {
        std::cerr << "kestrel-results: the server stopped on an error\n";
        return 1;
    }
    std::cerr << "kestrel-results: stopped\n";
    return 0;
}
