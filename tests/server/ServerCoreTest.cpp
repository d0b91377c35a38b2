#include "server/ServerCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "ServerFixture.h"

namespace {

using th::server::ServerOptions;
using th::server::TimberhaulServer;
using th::server::test::RawExchange;
using th::server::test::ServerTest;

const std::string kRegister = th::server::RegistrationEndpoint::kPath;

class ServerCoreTest : public ServerTest {
protected:
    void SetUp() override { StartServer(); }
    int Port() const { return server->core().port(); }
};

TEST_F(ServerCoreTest, AnswersUnknownPathsAndMethodsWithAReason) {
    auto res = client->Get("/nothing/here.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body, "no such endpoint");

    res = client->Post(kRegister, "a=b", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
    EXPECT_EQ(res->get_header_value("Allow"), "GET");

    // HEAD would run the GET handler in cpp-httplib and record a report nobody sees the answer to.
    res = client->Head(kRegister + "?zelpo=guncelle&driverName=+A&GuncellevelNum=1&GunceltruckNum=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
    EXPECT_TRUE(server->core().database().Query("SELECT * FROM registrations").empty());
}

TEST_F(ServerCoreTest, RefusesOversizedAndMalformedRequestsAndGoesOn) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* status;
    };
    const std::string host = "Host: 127.0.0.1\r\n";
    const Case cases[] = {
        {"garbage request line", "HELLO\r\n\r\n", " 400 "},
        {"no HTTP version", "GET /\r\n\r\n", " 400 "},
        {"address over the limit", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
         " 414 "},
        {"header over the limit",
         "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(9000, 'b') + "\r\n\r\n", " 4"},
        {"bad content length", "POST " + kRegister + " HTTP/1.1\r\n" + host + "Content-Length: -5\r\n\r\n",
         " 4"},
        {"binary junk", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), " 400 "},
    };
    for (const Case& c : cases) {
        std::string answer = RawExchange(Port(), c.bytes);
        EXPECT_NE(answer.substr(0, 16).find(c.status), std::string::npos)
            << c.what << ": " << answer.substr(0, 80);
    }
    auto res = client->Get("/still/alive");
    ASSERT_TRUE(res) << "the server stopped answering";
    EXPECT_EQ(res->status, 404);
}

TEST_F(ServerCoreTest, LogsEachRequestOnOneLineWithoutControlCharacters) {
    client->Get("/a%0Ab%1B[31m");
    client->Get(kRegister + "?zelpo=guncelle&driverName=+Secret+Name&GuncellevelNum=1&GunceltruckNum=1");
    ASSERT_TRUE(WaitForLogLine(" from 127.0.0.1", 2));
    auto lines = LogLines();
    int requests = 0;
    for (const auto& line : lines) {
        std::string text = line.substr(0, line.find_last_not_of("\r\n") + 1);
        EXPECT_EQ(text.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        if (line.find(" from 127.0.0.1") != std::string::npos) ++requests;
    }
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(CountLogLines("warning GET /a\\x0ab\\x1b[31m 404"), 1);
    EXPECT_EQ(CountLogLines("info GET /Quillmar/UserRegister.php 200"), 1);
    // The query, with the player's name, stays out of the log.
    EXPECT_EQ(CountLogLines("Secret"), 0);
}

// The core alone, with a route of the test's own, as an endpoint would add one.
TEST(ServerCoreLimits, RefusesBodiesOverTheLimitBeforeTheHandlerSeesThem) {
    th::server::test::TempDir data;
    ServerOptions o;
    o.port = 0;
    o.dataDir = data.path();
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    th::server::ServerCore core(o, th::server::test::CapturingLogger(sink));
    std::atomic<int> handled{0};
    core.Post("/upload", [&handled](const httplib::Request& req, httplib::Response& res) {
        ++handled;
        th::server::ServerCore::Answer(res, std::to_string(req.body.size()));
    });
    core.Listen();
    core.Start();
    httplib::Client client("127.0.0.1", core.port());
    auto res = client.Post("/upload", std::string(64 * 1024, 'x'), "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "65536");
    res = client.Post("/upload", std::string(64 * 1024 + 1, 'x'), "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(res->body, "request body larger than 65536 bytes");
    EXPECT_EQ(handled, 1);
    // A client that announces a huge body is refused before it sends any of it.
    std::string answer = th::server::test::RawExchange(
        core.port(), "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999999\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    // A chunked body, which cpp-httplib would read whole whatever its size, is not taken at all.
    std::string chunks = "POST /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 20; ++i) chunks += "1000\r\n" + std::string(4096, 'c') + "\r\n";
    chunks += "0\r\n\r\n";
    answer = th::server::test::RawExchange(core.port(), chunks);
    EXPECT_EQ(answer.rfind("HTTP/1.1 411", 0), 0u) << answer;
    EXPECT_EQ(handled, 1);
}

TEST(ServerStart, RefusesADamagedDatabaseAndLeavesItAlone) {
    th::server::test::TempDir data;
    std::filesystem::create_directories(data.path());
    auto file = data.path() / th::server::ServerCore::kDatabaseFile;
    std::ofstream(file) << std::string(4096, 'z');
    ServerOptions o;
    o.port = 0;
    o.dataDir = data.path();
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    try {
        TimberhaulServer server(o, th::server::test::CapturingLogger(sink));
        FAIL() << "a damaged database was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::filesystem::file_size(file), 4096u);
}

TEST(ServerStart, NamesAnAddressItCannotListenOn) {
    th::server::test::TempDir data;
    ServerOptions o;
    o.port = 0;
    o.dataDir = data.path();
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    TimberhaulServer first(o, th::server::test::CapturingLogger(sink));
    int port = first.core().Listen();
    o.port = port;
    o.dataDir = data.path() / "second";
    TimberhaulServer second(o, th::server::test::CapturingLogger(sink));
    try {
        second.core().Listen();
        FAIL() << "two servers listen on one port";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(port)), std::string::npos) << e.what();
    }
}

}  // namespace
