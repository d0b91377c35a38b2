#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/WebAddress.h"

namespace th {

// Everything about one request, owned by exactly one thread at a time: the main thread creates it, the
// worker owns it while curl runs it, and it comes back to the main thread, which alone destroys it (so the
// request pointer and the callback's captures are never released on the worker).
struct HttpClient::Transfer {
    std::shared_ptr<HttpRequest> request;
    HttpRequest::Callback onDone;
    std::string url;  // already checked and encoded
    bool post = false;
    std::string postBody;
    size_t maxBodyBytes = 0;

    HttpResult result;  // built by the worker, moved into `request` by Poll
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool bodyTooLong = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() { Release(); }

    void Release() {
        if (easy) curl_easy_cleanup(easy);
        easy = nullptr;
        if (headers) curl_slist_free_all(headers);
        headers = nullptr;
    }

    static size_t ReceiveBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (t->result.body.size() + bytes > t->maxBodyBytes) {
            t->bodyTooLong = true;
            return 0;  // anything but `bytes` makes curl abort with a write error
        }
        t->result.body.append(data, bytes);
        return bytes;
    }

    bool Prepare(const Options& options) {
        easy = curl_easy_init();
        if (!easy) return false;
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::ReceiveBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // Signals are process-wide and we run on a worker thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
        // Also enforced here, for redirects too, so that no answer can lead us to file:// or other schemes.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // Lets shutdown abandon a slow name lookup instead of waiting for its thread.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "TimberHaul/0.1");
        if (post) {
            headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
            // No "Expect: 100-continue" round trip before the body.
            headers = curl_slist_append(headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        return true;
    }

    void Finish(CURLcode code) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = status;
        if (code != CURLE_OK) {
            result.ok = false;
            result.tooLong = bodyTooLong;
            if (bodyTooLong)
                result.error = "response longer than " + std::to_string(maxBodyBytes) + " bytes";
            else
                result.error = errorText[0] ? errorText : curl_easy_strerror(code);
        } else if (status >= 400) {
            result.ok = false;
            result.error = "HTTP error " + std::to_string(status);
        } else {
            result.ok = true;
        }
        Release();
    }
};

std::string AnswerLogLine(const HttpResult& result, std::string_view done, std::string_view failed) {
    if (!result.ok) return std::string(failed) + OutsideText(result.error);
    return std::string(done) + OutsideText(result.body);
}

namespace {

// Names a refused address by its scheme only: the rest may carry names or keys.
std::string DescribeAddress(std::string_view url) {
    if (url.empty()) return "an empty address";
    size_t colon = url.find(':');
    bool schemeSyntax = colon != std::string_view::npos && colon > 0 && colon <= 32 &&
                        std::isalpha(static_cast<unsigned char>(url[0]));
    for (size_t i = 0; schemeSyntax && i < colon; ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        schemeSyntax = std::isalnum(c) || c == '+' || c == '-' || c == '.';
    }
    if (!schemeSyntax) return "an address without a scheme";
    return "a \"" + std::string(url.substr(0, colon)) + ":\" address";
}

}  // namespace

HttpClient::HttpClient(Log& log) : HttpClient(log, Options{}) {}

HttpClient::HttpClient(Log& log, Options options) : log_(log), options_(options) {
    // Reference-counted by curl and thread-safe in the versions we build against.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    // Released here, on the owner's thread, with their callbacks unrun.
    pending_.clear();
    finished_.clear();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, HttpRequest::Callback onDone) {
    auto transfer = std::make_unique<Transfer>();
    transfer->url = url;
    transfer->onDone = std::move(onDone);
    return Start(std::move(transfer));
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
    HttpRequest::Callback onDone) {
    auto transfer = std::make_unique<Transfer>();
    transfer->url = url;
    transfer->post = true;
    for (const auto& [name, value] : fields) {
        if (!transfer->postBody.empty()) transfer->postBody += '&';
        transfer->postBody += UrlEncode(name);
        transfer->postBody += '=';
        transfer->postBody += UrlEncode(value);
    }
    transfer->onDone = std::move(onDone);
    return Start(std::move(transfer));
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::unique_ptr<Transfer> transfer) {
    transfer->request = std::shared_ptr<HttpRequest>(new HttpRequest());
    transfer->maxBodyBytes = options_.maxBodyBytes;
    auto request = transfer->request;
    ++inFlight_;
    if (std::string problem = WebAddressProblem(transfer->url); !problem.empty()) {
        log_.Error("http: refused " + DescribeAddress(transfer->url) + ": " + problem +
                   " (only http:// and https:// addresses with a host are fetched)");
        transfer->result.error = "refused: only http:// and https:// addresses are fetched";
        Deliver(std::move(transfer));
        return request;
    }
    transfer->url = EncodeUri(transfer->url);
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
    return request;
}

void HttpClient::Deliver(std::unique_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(transfer));
    }
    resultsReady_.notify_all();
}

void HttpClient::Poll() {
    std::vector<std::unique_ptr<Transfer>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
    }
    // Taken as a batch first, so a callback that starts a request or polls again cannot disturb this loop.
    for (auto& t : ready) {
        t->result.done = true;
        t->request->result_ = std::move(t->result);
        --inFlight_;
    }
    for (auto& t : ready)
        if (t->onDone) t->onDone(t->request->result_);
}

bool HttpClient::WaitForResults(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return resultsReady_.wait_for(lock, timeout, [this] { return !finished_.empty(); });
}

void HttpClient::Run() {
    CURLM* multi = multi_;
    std::vector<std::unique_ptr<Transfer>> active;
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            incoming.swap(pending_);
        }
        for (auto& t : incoming) {
            if (!t->Prepare(options_) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                t->Release();
                t->result.error = "could not start the transfer";
                Deliver(std::move(t));
                continue;
            }
            active.push_back(std::move(t));
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it =
                std::find_if(active.begin(), active.end(), [easy](const auto& t) { return t->easy == easy; });
            if (it == active.end()) continue;
            (*it)->Finish(code);
            std::unique_ptr<Transfer> done = std::move(*it);
            active.erase(it);
            Deliver(std::move(done));
        }
        // Sleeps until a socket is ready, curl's next timeout, or a wakeup from Start or the destructor.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& t : active) {
        curl_multi_remove_handle(multi, t->easy);
        t->Release();
    }
    // Back to the owner's thread for release; the destructor clears them.
    std::lock_guard lock(mutex_);
    for (auto& t : active) finished_.push_back(std::move(t));
}

}  // namespace th
