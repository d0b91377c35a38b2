/*
 * Runs an HTTP server on its own threads inside the test process and serves ads whose tracking and
 * default creative links lead back to that same server, so a whole load stays on the loopback. The
 * constructor binds a port, starts the listening thread and returns once the server is running;
 * the destructor stops it and joins. Handlers run on worker threads while the test replaces
 * answers and reads the logs from its own, so the replaceable answers and both logs sit behind one
 * mutex.
 */
#pragma once
// A loopback VAST server for the ads client's tests (cpp-httplib on a free 127.0.0.1 port): ad documents,
// wrapper chains, a PNG creative and a tracking endpoint that records every event it is sent. Each answer
// can be replaced by a test.

#include <httplib.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace th::test {

// A PNG of `w` × `h` pixels; `noisy` makes it compress badly, so that its size follows its area.
inline std::string MakePng(int w, int h, bool noisy = false) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        size_t p = i / 4;
        int x = static_cast<int>(p % w), y = static_cast<int>(p / w);
        seed = seed * 1664525u + 1013904223u;
        // max(..., 1) keeps a one-pixel side from dividing by zero, as in MakePng(4097, 1); with w
        // = 64 the red channel runs from 0 at x = 0 to 255 at x = 63.
        pixels[i] = static_cast<unsigned char>(noisy ? seed >> 24 : x * 255 / std::max(w - 1, 1));
        pixels[i + 1] = static_cast<unsigned char>(noisy ? seed >> 16 : y * 255 / std::max(h - 1, 1));
        pixels[i + 2] = static_cast<unsigned char>(noisy ? seed >> 8 : 90);
        pixels[i + 3] = 255;
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

class AdTestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    AdTestServer() {
        creative_ = MakePng(64, 36);
        // A stalled handler keeps its worker thread busy, so the pool has eight: three hanging
        // loads still leave five threads to answer. The server takes ownership of the pool.
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        // One request per connection, so an idle kept-alive connection does not occupy a worker.
        server_.set_keep_alive_max_count(1);
        server_.Get("/vast", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // The handler is copied under the lock but run outside it; one that stalls would
            // otherwise block Record, Events and the Answer setters.
            Handler h = Current(vast_);
            if (h) {
                h(req, res);
            } else {
                res.set_content(InlineAd(), "application/xml");
            }
        });
        // /wrap?n=K: a wrapper to /wrap?n=K-1, and the inline ad at 0.
        server_.Get("/wrap", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            // stoi throws on a missing or non-numeric n, so the address has to carry one. For n=2
            // the answer is wrapper w2 pointing at /wrap?n=1, then w1 pointing at /wrap?n=0, the
            // inline ad.
            int n = std::stoi(req.get_param_value("n"));
            res.set_content(n > 0 ? Wrapper(Url("/wrap?n=" + std::to_string(n - 1)), "w" + std::to_string(n))
                                  : InlineAd(),
                            "application/xml");
        });
        server_.Get("/creative.png", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            Handler h = Current(creativeHandler_);
            if (h) {
                h(req, res);
                return;
            }
            std::lock_guard lock(mutex_);
            res.set_content(creative_, "image/png");
        });
        server_.Get("/t", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                events_.push_back(req.get_param_value("e"));
            }
            res.set_content("", "text/plain");
        });
        // Binding happens before the thread starts, so port_ is set before anything can call Url
        // and is not written again.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AdTestServer() {
        // Set before stop(): a handler inside Stall sees the flag within about 10 ms and returns,
        // while without it join() could wait out the rest of its 30 s.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    AdTestServer(const AdTestServer&) = delete;
    AdTestServer& operator=(const AdTestServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Replaces the answer of /vast or /creative.png (nullptr: the default one).
    void AnswerVast(Handler h) {
        std::lock_guard lock(mutex_);
        vast_ = std::move(h);
    }
    void AnswerCreative(Handler h) {
        std::lock_guard lock(mutex_);
        creativeHandler_ = std::move(h);
    }
    void SetCreative(std::string bytes) {
        std::lock_guard lock(mutex_);
        creative_ = std::move(bytes);
    }

    // The inline ad: 15 s, skippable after 3 s, with every tracking event pointing at /t.
    std::string InlineAd(const std::string& creativeUrl = "") const {
        // The address goes into MediaFile without CDATA, so characters special to XML, such as &,
        // must already be escaped in it.
        std::string creative = creativeUrl.empty() ? Url("/creative.png") : creativeUrl;
        auto track = [this](const std::string& e) {
            return "<Tracking event=\"" + e + "\"><![CDATA[" + Url("/t?e=" + e) + "]]></Tracking>";
        };
        return R"(<VAST version="4.1"><Ad id="test-ad"><InLine><AdSystem>Loopback</AdSystem><AdTitle>Test ad</AdTitle>)"
               "<Impression><![CDATA[" +
               Url("/t?e=impression") +
               "]]></Impression>"
               R"(<Creatives><Creative><Linear skipoffset="00:00:03"><Duration>00:00:15</Duration><TrackingEvents>)" +
               track("start") + track("complete") + track("skip") + track("closeLinear") +
               "</TrackingEvents><VideoClicks><ClickThrough>https://store.test/game</ClickThrough>"
               "<ClickTracking><![CDATA[" +
               Url("/t?e=click") +
               "]]></ClickTracking></VideoClicks>"
               R"(<MediaFiles><MediaFile delivery="progressive" type="image/png" width="64" height="36">)" +
               creative + "</MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>";
    }
    // The id names the impression too: level w2 reports impression-w2, so the levels can be
    // counted apart from each other and from the inline ad's plain impression.
    std::string Wrapper(const std::string& target, const std::string& id) const {
        return R"(<VAST version="4.1"><Ad id=")" + id +
               R"("><Wrapper><AdSystem>Exchange</AdSystem><VASTAdTagURI><![CDATA[)" + target +
               "]]></VASTAdTagURI><Impression><![CDATA[" + Url("/t?e=impression-" + id) +
               "]]></Impression></Wrapper></Ad></VAST>";
    }

    // For handlers that must never answer: holds the connection until the server stops.
    void Stall() const {
        // 3000 waits of 10 ms cap the hold at about 30 s.
        for (int i = 0; i < 3000 && !stopping_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Requests received (path and query, as sent), oldest first; tracking requests are not in this list.
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Compares whole names: impression does not count impression-w1.
    int CountEvent(const std::string& e) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), e));
    }

private:
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        requests_.push_back(req.target);
    }
    // Takes a reference so that the copy is made after the lock is held; passing by value would
    // read the member unguarded.
    Handler Current(const Handler& h) {
        std::lock_guard lock(mutex_);
        return h;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    Handler vast_, creativeHandler_;
    std::string creative_;
    std::vector<std::string> requests_;
    std::vector<std::string> events_;
    // Atomic because Stall polls it without taking mutex_.
    std::atomic<bool> stopping_{false};
};

}  // namespace th::test
