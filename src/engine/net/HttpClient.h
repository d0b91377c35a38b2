#pragma once
// Non-blocking HTTP for game code: GET and URL-encoded form POST over libcurl's multi interface.
//
// Transfers run on a worker thread; their results wait in a queue until the main thread calls Poll()
// (installed as an engine system, the client polls itself at the start of every frame). Poll is the only
// place where a request becomes done and where completion callbacks run, so game code reads results and
// touches game state on the main thread only, at a fixed point of the frame. A routine waits for a request
// with
//     co_await WaitForRequest(*request);
// while it keeps the shared_ptr in a local of its own.
//
// Every address is checked against the address rule (engine/core/WebAddress.h) and encoded as a whole URI
// before it is sent: non-ASCII letters in fixed text go out as %XX UTF-8, existing %XX escapes stay.
// Values inserted into an address are the caller's to encode with UrlEncode. Addresses and bodies are never
// logged, since they may carry player names or keys.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/SystemRegistry.h"
#include "engine/net/Url.h"

namespace th {

class Log;

struct HttpResult {
    bool done = false;     // set by HttpClient::Poll, never before
    bool ok = false;       // no connection failure and an HTTP status below 400
    long status = 0;       // HTTP status of the last response; 0 when none came
    std::string body;      // the response body as text, read whether or not the status is an error
    std::string error;     // what went wrong when !ok ("Connection refused", "HTTP error 500", ...)
    bool tooLong = false;  // the body passed Options::maxBodyBytes and the transfer was cut off
};

// The answer of a service that the game only logs (the registration service's replies, the notification
// server's): `failed` and what went wrong, or `done` and the body, as one log line. Both the error text
// and the body come from the server, so they are escaped and bounded (OutsideText): an answer can
// neither forge log lines nor flood the log.
std::string AnswerLogLine(const HttpResult& result, std::string_view done, std::string_view failed = "");

// One request as the main thread sees it. It stays not done until the Poll that delivers its result,
// then never changes again. Holding or dropping the pointer does not affect the transfer: a dropped
// request still completes (its callback, if any, still runs), which is what fire-and-forget reports want.
class HttpRequest {
public:
    using Callback = std::function<void(const HttpResult&)>;

    bool IsDone() const { return result_.done; }
    const HttpResult& Result() const { return result_; }

private:
    friend class HttpClient;
    HttpRequest() = default;
    HttpResult result_;
};

// Awaiter for a routine: resumes once the request is done. It holds only a plain pointer and so is
// trivially destructible: g++ 12 destroys the temporaries of a co_await expression twice, which a
// captured shared_ptr would not survive. The routine keeps the request alive in a local of its own.
struct WaitForRequest {
    const HttpRequest* request;
    explicit WaitForRequest(const HttpRequest& r) : request(&r) {}
    bool await_ready() const { return request->IsDone(); }
    void await_suspend(Routine::Handle h) const {
        const HttpRequest* r = request;
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().until = [r] { return r->IsDone(); };
        h.promise().waitArmed = false;
    }
    void await_resume() const noexcept {}
};

class HttpClient : public EngineSystem {
public:
    struct Options {
        long connectTimeoutMs = 5000;   // time to reach the host; a dead host fails after this
        long totalTimeoutMs = 15000;    // whole transfer, connect included; a silent server fails after this
        size_t maxBodyBytes = 4 << 20;  // a longer response fails instead of filling memory
    };

    // `log` must outlive the client. Refused addresses are reported there at error level.
    // (Two constructors rather than `Options options = {}`: g++ cannot use a nested struct's member
    // initialisers in a default argument of the enclosing class.)
    explicit HttpClient(Log& log);
    HttpClient(Log& log, Options options);
    // Aborts every transfer in flight and returns at once, whatever the peers do (connections are closed,
    // name lookups are abandoned). Results not yet delivered are dropped and their callbacks never run.
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread only. `onDone` runs inside the Poll that delivers the result.
    std::shared_ptr<HttpRequest> Get(const std::string& url, HttpRequest::Callback onDone = {});
    // Sends the fields in the given order as name=value pairs joined by "&", each name and value passed
    // through UrlEncode; Content-Type application/x-www-form-urlencoded.
    std::shared_ptr<HttpRequest> PostForm(const std::string& url,
                                          const std::vector<std::pair<std::string, std::string>>& fields,
                                          HttpRequest::Callback onDone = {});

    // Main thread, once a frame: hands every finished result to its request, then runs its callback.
    // Requests started from a callback are delivered by a later Poll.
    void Poll();
    // The engine's start of frame.
    void BeginFrame(Scene&) override { Poll(); }

    // Requests started and not yet delivered by Poll. Main thread only.
    size_t InFlight() const { return inFlight_; }
    size_t TransfersInFlight() const override { return inFlight_; }

    // Blocks until at least one finished result is waiting for Poll, or `timeout` passes; true if one is.
    // For headless runs and tests that must wait for the network; results still appear only in Poll.
    bool WaitForResults(std::chrono::milliseconds timeout) const;

private:
    struct Transfer;

    std::shared_ptr<HttpRequest> Start(std::unique_ptr<Transfer> transfer);
    void Run();  // the worker thread
    void Deliver(std::unique_ptr<Transfer> transfer);

    Log& log_;
    Options options_;
    void* multi_ = nullptr;  // CURLM*, owned; touched by the worker except for the thread-safe wakeup
    size_t inFlight_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable resultsReady_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> pending_;   // started, not yet taken by the worker
    std::vector<std::unique_ptr<Transfer>> finished_;  // waiting for Poll
    std::thread worker_;
};

}  // namespace th
