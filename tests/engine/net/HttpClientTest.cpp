#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/RefusingPort.h"
#include "../core/WebAddressCases.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace {

using namespace std::chrono_literals;

struct Received {
    std::string method;
    std::string target;
    std::string body;
    std::string contentType;
    httplib::Params params;  // what the server's form decoder reads from the query or the form body
};

// A cpp-httplib server on 127.0.0.1 with an ephemeral port; it records every request and stops when the
// test ends. "/status/N" answers status N with the body "status N"; "/echo" answers with the query.
class TestServer {
public:
    TestServer() {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                received_.push_back(
                    {req.method, req.target, req.body, req.get_header_value("Content-Type"), req.params});
            }
            int status = 200;
            if (req.path.rfind("/status/", 0) == 0) status = std::stoi(req.path.substr(8));
            res.status = status;
            if (req.path == "/big") {
                res.set_content(std::string(bigBodyBytes, 'x'), "text/plain");
            } else if (req.path == "/echo") {
                res.set_content(req.get_param_value("id"), "text/plain");
            } else if (status != 204) {
                res.set_content("status " + std::to_string(status), "text/plain");
            }
        };
        // More workers than the tests have connections open: idle keep-alive connections hold a worker each.
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        // Header and body go out in separate writes; without this they wait for delayed ACKs.
        server_.set_tcp_nodelay(true);
        server_.Get(".*", record);
        server_.Post(".*", record);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~TestServer() {
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& pathAndQuery) const {
        return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
    }
    std::vector<Received> Requests() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    size_t bigBodyBytes = 0;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Received> received_;
};

// A loopback port that takes connections (the kernel completes the handshake) but never answers.
class SilentServer {
public:
    SilentServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 16);
        socklen_t length = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        for (int fd : accepted_) close(fd);
        close(listener_);
    }

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/never"; }

    // Accepts one connection and reads until a whole request head has arrived; -1 if none came in time.
    int AcceptRequest(std::chrono::milliseconds timeout) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return -1;
        int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) return -1;
        accepted_.push_back(fd);
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, static_cast<int>(timeout.count())) != 1) return -1;
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return -1;
            head.append(buffer, static_cast<size_t>(n));
        }
        return fd;
    }

    // True when the peer closed the connection (end of stream or reset) within `timeout`.
    static bool PeerClosed(int fd, std::chrono::milliseconds timeout) {
        pollfd q{fd, POLLIN, 0};
        if (poll(&q, 1, static_cast<int>(timeout.count())) != 1) return false;
        char c;
        return recv(fd, &c, 1, 0) <= 0;
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> accepted_;
};

// Pumps the client like the engine loop does until `request` is done; the deadline only keeps a broken
// client from hanging the test run.
void PollUntilDone(th::HttpClient& client, const th::HttpRequest& request) {
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.WaitForResults(100ms);
        client.Poll();
    }
    ASSERT_TRUE(request.IsDone()) << "request did not complete";
}

class HttpClientTest : public ::testing::Test {
protected:
    th::Log log{false};
    TestServer server;
};

TEST_F(HttpClientTest, GetSendsInsertedValuesEncodedAndFixedTextAsUtf8) {
    struct Case {
        const char* value;
        const char* onTheWire;
    };
    const Case cases[] = {
        {"Ali Veli", "Ali%20Veli"}, {"Kaya & Oğulları", "Kaya%20%26%20O%C4%9Fullar%C4%B1"},
        {"a=b", "a%3Db"},           {"1+1", "1%2B1"},
        {"No #1", "No%20%231"},     {"ışık şoför", "%C4%B1%C5%9F%C4%B1k%20%C5%9Fof%C3%B6r"},
        {"100%", "100%25"},
    };
    th::HttpClient client(log);
    for (const auto& c : cases) {
        // Fixed text with a raw Turkish letter and a literal "+" before the inserted value, as the
        // registration reports build it.
        auto request = client.Get(server.Url("/register.php?mode=kayıtol&name=+" + th::UrlEncode(c.value) +
                                             "&level=" + std::to_string(3)));
        PollUntilDone(client, *request);
        ASSERT_TRUE(request->Result().ok) << request->Result().error;
        EXPECT_EQ(request->Result().status, 200);
        EXPECT_EQ(request->Result().body, "status 200");
    }
    auto received = server.Requests();
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t i = 0; i < received.size(); ++i) {
        const auto& r = received[i];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target,
                  std::string("/register.php?mode=kay%C4%B1tol&name=+") + cases[i].onTheWire + "&level=3");
        EXPECT_TRUE(r.body.empty());
        // A standard form decoder reads "+" as a space, so the value arrives whole after one space.
        ASSERT_EQ(r.params.count("name"), 1u);
        EXPECT_EQ(r.params.find("name")->second, std::string(" ") + cases[i].value);
        EXPECT_EQ(r.params.find("mode")->second, "kayıtol");
        EXPECT_EQ(r.params.find("level")->second, "3");
        EXPECT_EQ(r.params.size(), 3u);
    }
}

TEST_F(HttpClientTest, PostFormSendsFieldsInOrderEncoded) {
    th::HttpClient client(log);
    auto request = client.PostForm(
        server.Url("/send.php"),
        {{"recipient", "/topics/all"}, {"b", "x y&z=1+2"}, {"şehir", "Iğdır #3"}, {"empty", ""}});
    PollUntilDone(client, *request);
    ASSERT_TRUE(request->Result().ok) << request->Result().error;

    auto received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    const auto& r = received[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/send.php");
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.body,
              "recipient=%2Ftopics%2Fall&b=x%20y%26z%3D1%2B2&%C5%9Fehir=I%C4%9Fd%C4%B1r%20%233&empty=");
    EXPECT_EQ(r.params.find("recipient")->second, "/topics/all");
    EXPECT_EQ(r.params.find("b")->second, "x y&z=1+2");
    EXPECT_EQ(r.params.find("şehir")->second, "Iğdır #3");
    EXPECT_EQ(r.params.find("empty")->second, "");
}

TEST_F(HttpClientTest, ErrorStatusFailsButBodyIsRead) {
    struct Case {
        int status;
        bool ok;
        const char* body;
    };
    const Case cases[] = {
        {200, true, "status 200"},  {204, true, ""},
        {399, true, "status 399"},  {400, false, "status 400"},
        {404, false, "status 404"}, {500, false, "status 500"},
        {503, false, "status 503"},
    };
    th::HttpClient client(log);
    for (const auto& c : cases) {
        for (bool post : {false, true}) {
            std::string url = server.Url("/status/" + std::to_string(c.status));
            auto request = post ? client.PostForm(url, {{"a", "1"}}) : client.Get(url);
            PollUntilDone(client, *request);
            const auto& result = request->Result();
            SCOPED_TRACE(std::to_string(c.status) + (post ? " POST" : " GET"));
            EXPECT_TRUE(result.done);
            EXPECT_EQ(result.ok, c.ok);
            EXPECT_EQ(result.status, c.status);
            EXPECT_EQ(result.body, c.body);
            EXPECT_EQ(result.error.empty(), c.ok) << result.error;
            if (!c.ok) {
                EXPECT_NE(result.error.find(std::to_string(c.status)), std::string::npos) << result.error;
            }
        }
    }
}

TEST_F(HttpClientTest, ResultIsVisibleOnlyAfterPoll) {
    th::HttpClient client(log);
    int calls = 0;
    th::HttpResult seen;
    auto request = client.Get(server.Url("/status/200"), [&](const th::HttpResult& r) {
        ++calls;
        seen = r;
    });
    EXPECT_EQ(client.InFlight(), 1u);
    ASSERT_TRUE(client.WaitForResults(30s));
    // The transfer has finished on the worker, but nothing of it shows before the main thread polls.
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(request->Result().done);
    EXPECT_TRUE(request->Result().body.empty());
    EXPECT_EQ(request->Result().status, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.InFlight(), 1u);

    client.Poll();
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->Result().ok);
    EXPECT_EQ(request->Result().body, "status 200");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.done);
    EXPECT_EQ(seen.body, "status 200");
    EXPECT_EQ(client.InFlight(), 0u);

    client.Poll();
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, DroppedRequestStillCompletesAndRunsItsCallback) {
    th::HttpClient client(log);
    bool called = false;
    client.Get(server.Url("/status/200"), [&](const th::HttpResult& r) { called = r.ok; });
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (client.InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
        client.WaitForResults(100ms);
        client.Poll();
    }
    EXPECT_TRUE(called);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, ManyRequestsInFlightKeepTheirOwnResults) {
    th::HttpClient client(log);
    std::vector<std::shared_ptr<th::HttpRequest>> requests;
    // As many as the test server's accept queue holds (listen backlog 5, so 6): more would be dropped
    // and the client's TCP would try again a second later, correct but slow.
    for (int i = 0; i < 6; ++i) requests.push_back(client.Get(server.Url("/echo?id=" + std::to_string(i))));
    EXPECT_EQ(client.InFlight(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        PollUntilDone(client, *requests[i]);
        EXPECT_TRUE(requests[i]->Result().ok);
        EXPECT_EQ(requests[i]->Result().body, std::to_string(i));
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(HttpClientTest, CallbackMayStartAnotherRequest) {
    th::HttpClient client(log);
    std::shared_ptr<th::HttpRequest> second;
    auto first = client.Get(server.Url("/echo?id=1"),
                            [&](const th::HttpResult&) { second = client.Get(server.Url("/echo?id=2")); });
    PollUntilDone(client, *first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->IsDone());
    PollUntilDone(client, *second);
    EXPECT_EQ(second->Result().body, "2");
}

TEST_F(HttpClientTest, OverlongBodyFails) {
    server.bigBodyBytes = 64 * 1024;
    th::HttpClient::Options options;
    options.maxBodyBytes = 16 * 1024;
    th::HttpClient client(log, options);
    auto request = client.Get(server.Url("/big"));
    PollUntilDone(client, *request);
    EXPECT_FALSE(request->Result().ok);
    EXPECT_NE(request->Result().error.find("longer than 16384 bytes"), std::string::npos)
        << request->Result().error;

    th::HttpClient roomy(log);
    auto fits = roomy.Get(server.Url("/big"));
    PollUntilDone(roomy, *fits);
    EXPECT_TRUE(fits->Result().ok);
    EXPECT_EQ(fits->Result().body.size(), 64u * 1024u);
}

TEST_F(HttpClientTest, FetchesNothingThatBreaksTheAddressRule) {
    th::HttpClient client(log);
    for (const auto& c : th::test::kWebAddressCases) {
        if (c.full) continue;
        SCOPED_TRACE(c.url);
        log.TakeCaptured();
        auto request = client.Get(c.url);
        client.Poll();
        ASSERT_TRUE(request->IsDone());
        EXPECT_FALSE(request->Result().ok);
        EXPECT_NE(request->Result().error.find("refused"), std::string::npos) << request->Result().error;
        EXPECT_TRUE(log.Contains(c.problem)) << c.problem;
    }
    EXPECT_EQ(client.InFlight(), 0u);
}

// Control characters (a NUL, raw line breaks) never reach the wire: a NUL would cut the address short in
// libcurl's C string, a line break could add a header to the request.
TEST_F(HttpClientTest, AddressesWithControlCharactersNeverReachTheServer) {
    TestServer server;
    th::HttpClient client(log);
    const std::string urls[] = {server.Url("/a") + std::string("\0/b", 3), server.Url("/a\r\nX-Injected: 1"),
                                server.Url("/a\nb"),
                                server.Url("/a\xc2\x85"
                                           "b")};
    for (const std::string& url : urls) {
        for (bool post : {false, true}) {
            auto request = post ? client.PostForm(url, {{"a", "1"}}) : client.Get(url);
            client.Poll();
            ASSERT_TRUE(request->IsDone());
            EXPECT_FALSE(request->Result().ok);
            EXPECT_NE(request->Result().error.find("refused"), std::string::npos);
        }
    }
    EXPECT_TRUE(log.Contains("control character"));
    // The same server answers a clean address, so nothing above was lost on the way.
    auto clean = client.Get(server.Url("/status/200"));
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!clean->IsDone() && std::chrono::steady_clock::now() < giveUp) {
        client.Poll();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(clean->Result().ok);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/status/200");
}

TEST_F(HttpClientTest, RefusesAddressesThatAreNotHttp) {
    const char* urls[] = {"file:///etc/passwd", "ftp://127.0.0.1/",  "gopher://127.0.0.1/", "",
                          "/relative/path",     "http:///etc/passwd"};
    th::HttpClient client(log);
    for (const char* url : urls) {
        log.TakeCaptured();
        for (bool post : {false, true}) {
            auto request = post ? client.PostForm(url, {{"a", "1"}}) : client.Get(url);
            SCOPED_TRACE(url);
            EXPECT_FALSE(request->IsDone());  // even a refusal is delivered by Poll
            client.Poll();
            ASSERT_TRUE(request->IsDone());
            EXPECT_FALSE(request->Result().ok);
            EXPECT_EQ(request->Result().status, 0);
            EXPECT_FALSE(request->Result().error.empty());
        }
        auto lines = log.TakeCaptured();
        ASSERT_EQ(lines.size(), 2u) << url;
        EXPECT_EQ(lines[0].level, th::LogLevel::Error);
        EXPECT_NE(lines[0].text.find("only http:// and https://"), std::string::npos) << lines[0].text;
        // The address itself may carry names or keys: only its scheme is named.
        if (std::string(url).size() > 8) {
            EXPECT_EQ(lines[0].text.find(url), std::string::npos) << lines[0].text;
        }
    }
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, NothingListeningFailsWithoutWaitingForTimeouts) {
    // Timeouts far beyond the test's own deadline: the refusal must come from the connection itself.
    th::HttpClient::Options options;
    options.connectTimeoutMs = 120000;
    options.totalTimeoutMs = 120000;
    th::HttpClient client(log, options);
    th::test::RefusingPort refusing;
    auto request = client.Get(refusing.BaseUrl() + "/x");
    PollUntilDone(client, *request);
    EXPECT_FALSE(request->Result().ok);
    EXPECT_EQ(request->Result().status, 0);
    EXPECT_TRUE(request->Result().body.empty());
    EXPECT_FALSE(request->Result().error.empty());
}

TEST(HttpClientTimeout, ServerThatNeverAnswersFailsAfterTheTotalTimeout) {
    th::Log log(false);
    SilentServer silent;
    th::HttpClient::Options options;
    options.connectTimeoutMs = 200;
    options.totalTimeoutMs = 300;
    th::HttpClient client(log, options);
    for (bool post : {false, true}) {
        auto request = post ? client.PostForm(silent.Url(), {{"a", "1"}}) : client.Get(silent.Url());
        PollUntilDone(client, *request);
        EXPECT_FALSE(request->Result().ok);
        EXPECT_EQ(request->Result().status, 0);
        EXPECT_NE(request->Result().error.find("timed out"), std::string::npos) << request->Result().error;
    }
}

TEST(HttpClientShutdown, DestroyingTheClientAbortsRequestsInFlight) {
    th::Log log(false);
    SilentServer silent;
    std::shared_ptr<th::HttpRequest> request;
    bool called = false;
    int connection = -1;
    {
        th::HttpClient::Options options;
        options.connectTimeoutMs = 120000;
        options.totalTimeoutMs = 120000;
        th::HttpClient client(log, options);
        request = client.Get(silent.Url(), [&](const th::HttpResult&) { called = true; });
        connection = silent.AcceptRequest(30s);
        ASSERT_GE(connection, 0) << "the request never reached the server";
        client.Poll();
        EXPECT_EQ(client.InFlight(), 1u);
    }
    // The client closed its connection instead of leaving the transfer to run on.
    EXPECT_TRUE(SilentServer::PeerClosed(connection, 30s));
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(called);
}

}  // namespace
