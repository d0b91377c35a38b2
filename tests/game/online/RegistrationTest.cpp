/*
 * Drives the company sign-up and profile panels through typed text and button presses, and checks
 * what is saved, shown, logged and sent to the registration service. Presses act at once:
 * preferences, panels and the outgoing request can be checked before any further frame, while the
 * answer is handled only as frames run. FramesUntilAnswered bridges that gap and must come before
 * looking at received requests or their log lines. The recording server keeps requests for the
 * whole test, so loops over cases look at the last one or at totals. The final two tests reach the
 * same panels through a scenario script and its settle step.
 */
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/InputField.h"
#include "game/GameTestSupport.h"
#include "game/LoopbackServer.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPanel = "Canvas/CompanyPanel/";
constexpr const char* kProfile = "Canvas/CompanyValuePanel/";

class RegistrationTest : public GameTest {
protected:
    void UseService(const std::string& baseUrl) {
        UseSettings(R"({"registrationBaseUrl": ")" + baseUrl + R"("})");
    }
    // Replaces the engine's HTTP client by one with short timeouts (for a peer that never answers).
    void UseShortTimeouts() {
        HttpClient::Options options;
        // A request to a peer that does not answer ends after 400 ms in all, so a test can wait
        // for its "timed out" line.
        options.connectTimeoutMs = 200;
        options.totalTimeoutMs = 400;
        engine->systems().Install(std::make_unique<HttpClient>(engine->log(), options));
    }
    // Runs frames until `done` holds; the deadline only keeps a broken build from hanging the run.
    void FramesUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        // The condition is asked before the first frame, so one that already holds runs no frame.
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Sleeps until a result comes or 20 ms pass, instead of spinning. The client is looked
            // up each time because UseShortTimeouts may have replaced it.
            engine->systems().Find<HttpClient>()->WaitForResults(20ms);
            engine->Frame(kFrame);
        }
        ASSERT_TRUE(done()) << "gave up waiting";
    }
    // Frames until every request in flight has been delivered and its routine has logged.
    void FramesUntilAnswered() {
        FramesUntil([&] { return engine->systems().Find<HttpClient>()->InFlight() == 0; });
        // No transfer in flight means the answers are in, not that the routines waiting for them
        // have run, so two more frames let them write their log lines.
        Frames(2);
    }
    void SignUp(const std::string& company, const std::string& driver) {
        // An empty name types nothing and leaves the field as it is. A test that needs an empty
        // field in a scene already used has to clear it first.
        if (!company.empty()) {
            ASSERT_TRUE(Type(std::string(kPanel) + "CompanyInput", company));
        }
        if (!driver.empty()) {
            ASSERT_TRUE(Type(std::string(kPanel) + "DriverInput", driver));
        }
        ASSERT_TRUE(Press(std::string(kPanel) + "Create"));
    }
    std::vector<std::string> InfoLines() {
        std::vector<std::string> out;
        // Peeking leaves the lines in the log, so CountLogged can still find them afterwards. Only
        // information lines are kept, in the order they were logged.
        for (const auto& l : engine->log().PeekCaptured())
            if (l.level == LogLevel::Info) out.push_back(l.text);
        return out;
    }

    RecordingServer server;
};

TEST_F(RegistrationTest, AnEmptyNameShowsThePromptAndNothingIsSavedOrSent) {
    UseService(server.BaseUrl());
    LoadFile("signup.json");
    Frames(1);
    struct Case {
        const char* company;
        const char* driver;
    };
    for (const Case c : {Case{"Kaya Nakliyat", ""}, Case{"", "Ali"}, Case{"", ""}}) {
        SCOPED_TRACE(std::string("company '") + c.company + "', driver '" + c.driver + "'");
        // The scene is loaded once for all cases, so without clearing, "Kaya Nakliyat" from the
        // first case would still stand in the company field in the second.
        At(std::string(kPanel) + "CompanyInput").GetComponent<InputField>()->SetText("");
        At(std::string(kPanel) + "DriverInput").GetComponent<InputField>()->SetText("");
        SignUp(c.company, c.driver);
        EXPECT_TRUE(Shown(std::string(kPanel) + "TakeInput"));
        EXPECT_TRUE(Shown("Canvas/CompanyPanel"));
        // Asking for the key is stricter than comparing the value: even saving an empty name would
        // fail.
        EXPECT_FALSE(prefs().HasKey(keys::kCompanyName));
        EXPECT_FALSE(prefs().HasKey(keys::kDriverName));
        EXPECT_EQ(prefs().GetInt(keys::kIsCompCreated), 0);
        // The prompt is closed again, so in the next case it is shown by that press and not left
        // over.
        ASSERT_TRUE(Press(std::string(kPanel) + "TakeInput/Close"));
        EXPECT_FALSE(Shown(std::string(kPanel) + "TakeInput"));
    }
    // A request that was only delayed would turn up within these frames.
    Frames(30);
    EXPECT_EQ(engine->systems().Find<HttpClient>()->InFlight(), 0u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(RegistrationTest, SignUpSavesTheNamesAndMovesOnToTheGiftOrTheMainPanel) {
    UseService(server.BaseUrl());
    // isGiftGiven 0 leads to the gift panel, and 2 leads straight to the main panel and the money
    // panel.
    for (int32_t gift : {0, 2}) {
        SCOPED_TRACE("isGiftGiven " + std::to_string(gift));
        prefs().SetInt(keys::kIsGiftGiven, gift);
        // The first round leaves this at 2, which would make the check after the second sign-up
        // pass without anything being saved.
        prefs().SetInt(keys::kIsCompCreated, 0);
        // Emptying the log makes the names the first two information lines of this round.
        engine->log().TakeCaptured();
        LoadFile("signup.json");
        Frames(1);
        SignUp("Kaya Nakliyat", "Ali");
        EXPECT_EQ(prefs().GetString(keys::kCompanyName), "Kaya Nakliyat");
        EXPECT_EQ(prefs().GetString(keys::kDriverName), "Ali");
        EXPECT_EQ(prefs().GetInt(keys::kIsCompCreated), 2);
        EXPECT_FALSE(Shown("Canvas/CompanyPanel"));
        EXPECT_EQ(Shown("Canvas/CompanyGiftPanel"), gift == 0);
        EXPECT_EQ(Shown("Canvas/EnteringPanel"), gift != 0);
        EXPECT_EQ(Shown("Canvas/ParaPanel"), gift != 0);
        // The names are logged before saving, company first; the request is in flight already.
        auto lines = InfoLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Kaya Nakliyat");
        EXPECT_EQ(lines[1], "Ali");
        // No frame has run since the press, so the request was sent by the press itself and its
        // answer cannot have been handled yet.
        EXPECT_EQ(engine->systems().Find<HttpClient>()->InFlight(), 1u);
        FramesUntilAnswered();
        EXPECT_EQ(CountLogged("Form upload complete!answer", LogLevel::Info), 1);
    }
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(RegistrationTest, TheSignUpRequestCarriesEveryNameWholeAfterTheLeadingPlus) {
    struct Case {
        const char* company;
        const char* driver;
        const char* companyOnTheWire;
        const char* driverOnTheWire;
    };
    // Names are percent-encoded byte by byte from UTF-8: a space becomes %20, & becomes %26, and
    // ğ, two bytes long, becomes %C4%9F. The last case shows why this matters: sent as it is,
    // "x&driverName=y" would bring in a second driverName.
    const Case cases[] = {
        {"Kaya Nakliyat", "Ali", "Kaya%20Nakliyat", "Ali"},
        {"Kaya & Oğulları", "Ali Veli", "Kaya%20%26%20O%C4%9Fullar%C4%B1", "Ali%20Veli"},
        {"A=B+C", "No #1", "A%3DB%2BC", "No%20%231"},
        {"Işık Şoförler", "Çağrı Öztürk", "I%C5%9F%C4%B1k%20%C5%9Eof%C3%B6rler",
         "%C3%87a%C4%9Fr%C4%B1%20%C3%96zt%C3%BCrk"},
        {"100% Odun", "x&driverName=y", "100%25%20Odun", "x%26driverName%3Dy"},
    };
    UseService(server.BaseUrl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        LoadFile("signup.json");
        Frames(1);
        SignUp(c.company, c.driver);
        FramesUntilAnswered();
        auto received = server.Requests();
        ASSERT_FALSE(received.empty());
        // Refers into `received`, so that list must outlive it. The server still holds the
        // requests of the earlier cases, hence the last one.
        const ReceivedRequest& r = received.back();
        EXPECT_EQ(r.method, "GET");
        // The whole target is compared, so the order and the exact spelling of the parameters,
        // compnayName included, are part of what the service receives. The + before the driver
        // name is sent bare, and form decoding turns it into the leading space expected below.
        EXPECT_EQ(r.target, std::string("/Quillmar/UserRegister.php?zelpo=kay%C4%B1tol&driverName=+") +
                                c.driverOnTheWire + "&compnayName=" + c.companyOnTheWire +
                                "&GuncellevelNum=1&GunceltruckNum=1");
        // What the service's form decoder reads: the driver name with one leading space, all whole.
        EXPECT_EQ(r.Param("zelpo"), "kayıtol");
        EXPECT_EQ(r.Param("driverName"), std::string(" ") + c.driver);
        EXPECT_EQ(r.Param("compnayName"), c.company);
        EXPECT_EQ(r.Param("GuncellevelNum"), "1");
        EXPECT_EQ(r.Param("GunceltruckNum"), "1");
        // Exactly five parameters, so no character in a name has split off another one.
        EXPECT_EQ(r.params.size(), 5u);
    }
}

TEST_F(RegistrationTest, TheRequestsSendTheSavedFiguresPlusOne) {
    UseService(server.BaseUrl());
    // The saved numbers count from 0 and are sent counting from 1: 4 goes out as 5, and 2 as 3.
    // With nothing saved, both go out as 1.
    prefs().SetInt(keys::kMissionIndexNum, 4);
    prefs().SetInt(keys::kOwnTruckNum, 2);
    LoadFile("signup.json");
    Frames(1);
    SignUp("Kaya", "Ali");
    FramesUntilAnswered();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Param("GuncellevelNum"), "5");
    EXPECT_EQ(server.Requests()[0].Param("GunceltruckNum"), "3");
}

TEST_F(RegistrationTest, SigningUpAgainOverwritesTheNamesAndSendsAnotherRequest) {
    UseService(server.BaseUrl());
    LoadFile("signup.json");
    Frames(1);
    SignUp("Kaya", "Ali");
    // The first sign-up hides the panel, so it is brought back by hand. No frame runs in between,
    // so the second request leaves before the first answer is handled, and both must still be
    // logged.
    At("Canvas/CompanyPanel").SetActive(true);
    SignUp("Demir", "Veli");
    FramesUntilAnswered();
    EXPECT_EQ(prefs().GetString(keys::kCompanyName), "Demir");
    EXPECT_EQ(prefs().GetString(keys::kDriverName), "Veli");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(CountLogged("Form upload complete!", LogLevel::Info), 2);
}

// The sign-up is saved and the panels switch before the answer; a failed report only costs a log line.
TEST_F(RegistrationTest, AFailedSignUpRequestLogsItsErrorOnceAndChangesNothingElse) {
    struct Case {
        const char* name;
        std::string base;
        const char* error;
    };
    SilentServer silent;
    // The empty error text of the first case is found in every string, so that case only requires
    // the line not to be empty. The other two name the reason.
    const Case cases[] = {
        {"server down", DownBaseUrl(), ""},
        {"HTTP 500", server.BaseUrl(), "HTTP error 500"},
        {"never answers", silent.BaseUrl(), "timed out"},
    };
    // Concerns only the second case, as the other two never reach this server.
    server.status = 500;
    UseShortTimeouts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves this at 2, so it is put back to prove that this sign-up saves it
        // despite the failure.
        prefs().SetInt(keys::kIsCompCreated, 0);
        UseService(c.base);
        engine->log().TakeCaptured();
        LoadFile("signup.json");
        Frames(1);
        SignUp("Kaya", "Ali");
        EXPECT_EQ(prefs().GetInt(keys::kIsCompCreated), 2);
        EXPECT_EQ(prefs().GetString(keys::kDriverName), "Ali");
        // No gift has been given in these preferences, so the gift panel follows just as it does
        // after a successful request.
        EXPECT_TRUE(Shown("Canvas/CompanyGiftPanel"));
        FramesUntilAnswered();
        auto lines = InfoLines();
        // The two names, then exactly one line: the error text.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_FALSE(lines[2].empty());
        EXPECT_NE(lines[2].find(c.error), std::string::npos) << lines[2];
        EXPECT_EQ(lines[2].find("Form upload complete!"), std::string::npos);
        EXPECT_EQ(lines[2].find("Ali"), std::string::npos) << "the error line must not carry the names";
    }
}

TEST_F(RegistrationTest, WithNoServiceAddressTheSignUpIsNotSentAndTheLogSaysSo) {
    // No address is set in this test, so the press takes the branch that saves and warns but sends
    // nothing.
    LoadFile("signup.json");
    Frames(1);
    SignUp("Kaya", "Ali");
    EXPECT_EQ(prefs().GetInt(keys::kIsCompCreated), 2);
    EXPECT_EQ(CountLogged("not sent: no registrationBaseUrl", LogLevel::Warning), 1);
    EXPECT_EQ(engine->systems().Find<HttpClient>()->InFlight(), 0u);
    At("Canvas/CompanyValuePanel").SetActive(true);
    ASSERT_TRUE(Press(std::string(kProfile) + "Close"));
    // Closing the profile reports too, so it adds its own warning. The log is not emptied in
    // between, hence two in all.
    EXPECT_EQ(CountLogged("not sent: no registrationBaseUrl", LogLevel::Warning), 2);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(RegistrationTest, TheProfileShowsTheSavedFiguresAndFollowsThemEveryFrame) {
    prefs().SetString(keys::kCompanyName, "Kaya Nakliyat");
    prefs().SetString(keys::kDriverName, "Ali");
    prefs().SetInt(keys::kOwnTruckNum, 2);
    prefs().SetInt(keys::kMissionIndexNum, 5);
    prefs().SetInt(keys::kDolar, 41250);
    LoadFile("signup.json");
    At("Canvas/CompanyValuePanel").SetActive(true);
    Frames(1);
    EXPECT_EQ(TextAt(std::string(kProfile) + "CompanyName"), "Kaya Nakliyat");
    EXPECT_EQ(TextAt(std::string(kProfile) + "DriverName"), "Ali");
    // Trucks and level are shown counting from 1, so the saved 2 and 5 read as 3 and 6, while the
    // income is shown as saved.
    EXPECT_EQ(TextAt(std::string(kProfile) + "TruckNum"), "3");
    EXPECT_EQ(TextAt(std::string(kProfile) + "Level"), "6");
    EXPECT_EQ(TextAt(std::string(kProfile) + "Income"), "41250");
    // The figures here fit (trucks + 1) * 10000 + level * 100 with the saved numbers: 3 * 10000 +
    // 5 * 100 = 30500. With one more truck it is 40500, and the income plays no part.
    EXPECT_EQ(TextAt(std::string(kProfile) + "CompanyValue"), "30500");
    // A debt is shown with its sign. Only the preferences change here, so the new texts prove that
    // the panel reads them again each frame.
    prefs().SetInt(keys::kDolar, -300);
    prefs().SetInt(keys::kOwnTruckNum, 3);
    Frames(1);
    EXPECT_EQ(TextAt(std::string(kProfile) + "Income"), "-300");
    EXPECT_EQ(TextAt(std::string(kProfile) + "TruckNum"), "4");
    EXPECT_EQ(TextAt(std::string(kProfile) + "CompanyValue"), "40500");
    // Figures at the top of the range do not overflow.
    prefs().SetInt(keys::kOwnTruckNum, INT32_MAX);
    prefs().SetInt(keys::kMissionIndexNum, INT32_MAX);
    Frames(1);
    // INT32_MAX + 1 does not fit in 32 bits, so the sum must be made in a wider type. The value
    // below is 2147483648 * 10000 + 2147483647 * 100.
    EXPECT_EQ(TextAt(std::string(kProfile) + "TruckNum"), "2147483648");
    EXPECT_EQ(TextAt(std::string(kProfile) + "CompanyValue"), "21689584844700");
}

TEST_F(RegistrationTest, EachCloseOfTheProfileSendsOneUpdate) {
    UseService(server.BaseUrl());
    prefs().SetString(keys::kCompanyName, "Kaya & Oğulları");
    prefs().SetString(keys::kDriverName, "Ali Veli");
    prefs().SetInt(keys::kOwnTruckNum, 2);
    prefs().SetInt(keys::kMissionIndexNum, 5);
    LoadFile("signup.json");
    Frames(1);
    for (int i = 0; i < 2; ++i) {
        // Close hides the panel, so it is shown again for the second round. Both updates are sent
        // before a frame runs.
        At("Canvas/CompanyValuePanel").SetActive(true);
        ASSERT_TRUE(Press(std::string(kProfile) + "Close"));
        EXPECT_FALSE(Shown("Canvas/CompanyValuePanel"));
    }
    FramesUntilAnswered();
    auto received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    // The two requests are alike, so it does not matter which of them arrived first.
    for (const auto& r : received) {
        EXPECT_EQ(r.target,
                  "/Quillmar/"
                  "UserRegister.php?zelpo=guncelle&driverName=+Ali%20Veli&GuncellevelNum=6&GunceltruckNum=3");
        EXPECT_EQ(r.Param("zelpo"), "guncelle");
        EXPECT_EQ(r.Param("driverName"), " Ali Veli");
        // An update names only the driver; the company is left out even though it is saved.
        EXPECT_EQ(r.CountParam("compnayName"), 0u);
        EXPECT_EQ(r.Param("GuncellevelNum"), "6");
        EXPECT_EQ(r.Param("GunceltruckNum"), "3");
    }
    EXPECT_EQ(CountLogged("Form upload complete! verı guncellendıanswer ", LogLevel::Info), 2);
}

TEST_F(RegistrationTest, AFailedUpdateLogsItsError) {
    server.status = 500;
    UseService(server.BaseUrl());
    prefs().SetString(keys::kDriverName, "Ali");
    LoadFile("signup.json");
    Frames(1);
    At("Canvas/CompanyValuePanel").SetActive(true);
    ASSERT_TRUE(Press(std::string(kProfile) + "Close"));
    FramesUntilAnswered();
    // A failed report is logged as information and not as an error, so it is counted at that
    // level.
    EXPECT_EQ(CountLogged("HTTP error 500", LogLevel::Info), 1);
    EXPECT_EQ(CountLogged("Form upload complete!", LogLevel::Info), 0);
}

// A server's answer reaches the log escaped and bounded, through the sign-up and the update alike: a
// server cannot forge log lines with line breaks or a NUL, nor flood the log with a long answer.
TEST_F(RegistrationTest, TheServersAnswerIsLoggedEscapedAndCutAtABound) {
    struct Case {
        const char* name;
        std::string body;
        std::string logged;  // what follows the fixed text
    };
    // 4 << 20 is 4194304 bytes, the total that the cut line has to state.
    const std::string huge(4 << 20, 'A');
    // Control characters become \n, \r, \t or \x with two upper-case hex digits, and bytes that
    // are not valid UTF-8 are written the same way, while proper letters stay. A backslash is
    // doubled, so a typed \n and a real line break remain distinguishable. The second body is
    // given its length of 12 because a plain literal would end at its NUL.
    const Case cases[] = {
        {"a forged line", "ok\n[error] PrefStore: the save was wiped",
         "ok\\n[error] PrefStore: the save was wiped"},
        {"control characters", std::string("a\0b\r\tc\x1b[31m\x7f", 12), "a\\x00b\\r\\tc\\x1B[31m\\x7F"},
        {"a backslash stays readable", "C:\\n", "C:\\\\n"},
        {"letters stay as they are", "Kayıt tamam: Oğulları", "Kayıt tamam: Oğulları"},
        {"bytes that are not UTF-8", "\xff\xfe ok", "\\xFF\\xFE ok"},
        {"4 MiB in one answer", huge,
         std::string(kOutsideTextLimit, 'A') + "... (cut: 4194304 bytes in all)"},
    };
    UseService(server.BaseUrl());
    prefs().SetString(keys::kDriverName, "Ali");
    LoadFile("signup.json");
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before either request goes out, so the sign-up and the update receive the same body.
        server.SetBody(c.body);
        engine->log().TakeCaptured();
        SignUp("Kaya", "Ali");
        At("Canvas/CompanyValuePanel").SetActive(true);
        ASSERT_TRUE(Press(std::string(kProfile) + "Close"));
        FramesUntilAnswered();
        // Looks for a raw line break or NUL in any line. The NUL is built with a length, since
        // converting a plain literal would give an empty needle.
        EXPECT_EQ(CountLogged("\n", LogLevel::Info) + CountLogged(std::string(1, '\0'), LogLevel::Info), 0);
        bool signUp = false, update = false;
        // Whole lines are compared, so anything extra before or after the escaped text fails. The
        // answers may come in either order, so every line is tried for both.
        for (const std::string& line : InfoLines()) {
            signUp |= line == "Form upload complete!" + c.logged;
            update |= line == "Form upload complete! verı guncellendı" + c.logged;
        }
        EXPECT_TRUE(signUp);
        EXPECT_TRUE(update);
        // The scene is loaded only once, and the sign-up has hidden its panel, so it is shown
        // again for the next case.
        At("Canvas/CompanyPanel").SetActive(true);
    }
}

// A script that talks to a server waits for it with "settle": frames that take no game time run until
// the answer is in, so the script ends the same whether the server answers at once or after a while.
TEST_F(RegistrationTest, ASettleStepWaitsForTheAnswerWithoutGameTimePassing) {
    // The 20 after settle is an upper limit in seconds, not a fixed pause: the step ends as soon
    // as nothing is in flight.
    const Json script = Json::parse(R"({"steps": [
        {"type": "Canvas/CompanyPanel/CompanyInput", "text": "Kaya"},
        {"type": "Canvas/CompanyPanel/DriverInput", "text": "Ali"},
        {"press": "Canvas/CompanyPanel/Create"},
        {"settle": 20},
        {"dump": ["log"]}]})");
    UseService(server.BaseUrl());
    for (int delay : {0, 300}) {
        SCOPED_TRACE("answer after " + std::to_string(delay) + " ms");
        server.delayMs = delay;
        LoadFile("signup.json");
        Frames(1);
        // Keeps lines from loading or from the previous round out of the log that the script
        // dumps.
        engine->log().TakeCaptured();
        const double before = engine->time().time;
        std::ostringstream out;
        ScenarioRunner runner(*engine, out);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(runner.Run(script), 0) << runner.lastError();
        // Proves on the wall clock that the script did wait for the late answer. With a delay of 0
        // this holds by itself.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(delay));
        EXPECT_EQ(engine->time().time, before) << "settling takes no game time";
        Json line = Json::parse(out.str());
        bool answered = false;
        for (const Json& l : line["log"])
            answered |= l["text"].get<std::string>().rfind("Form upload complete!answer", 0) == 0;
        EXPECT_TRUE(answered) << out.str();
        // The expected time goes through float and FloatToJson so that it is rounded like the
        // dumped one; comparing the double directly could differ in the last digits.
        EXPECT_EQ(line["time"].get<double>(), FloatToJson(static_cast<float>(before)).get<double>());
    }
}

TEST_F(RegistrationTest, ASettleStepThatRunsOutOfTimeFailsTheScript) {
    struct Case {
        const char* name;
        std::string base;
        int status;
        const char* error;
    };
    SilentServer silent;
    // Steps are counted from 0, so settle, the fourth, is reported as step 3. The second case has
    // no address, sends nothing and must succeed with an empty error.
    const Case cases[] = {
        {"a server that never answers", silent.BaseUrl(), 1,
         "step 3 (settle): 1 network transfer is still in flight after 0.2 s"},
        // Nothing sent (no service address): there is nothing to wait for.
        {"nothing in flight", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The total timeout of 400 ms is longer than the 0.2 s of settle, so the transfer is still
        // open when the step gives up. With a shorter one the request could end first and the
        // script would succeed.
        UseShortTimeouts();
        UseSettings(c.base.empty() ? "{}" : R"({"registrationBaseUrl": ")" + c.base + R"("})");
        LoadFile("signup.json");
        Frames(1);
        // Taken after the scene has had its first frame, so any later difference comes from the
        // script alone.
        const auto frames = engine->time().frameCount;
        std::ostringstream out;
        ScenarioRunner runner(*engine, out);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(runner.Run(Json::parse(R"({"steps": [
            {"type": "Canvas/CompanyPanel/CompanyInput", "text": "Kaya"},
            {"type": "Canvas/CompanyPanel/DriverInput", "text": "Ali"},
            {"press": "Canvas/CompanyPanel/Create"},
            {"settle": 0.2}]})")),
                  c.status);
        EXPECT_EQ(runner.lastError(), c.error);
        const auto waited = std::chrono::steady_clock::now() - started;
        if (c.status == 0) {
            EXPECT_EQ(engine->time().frameCount, frames) << "nothing to wait for: no frame runs";
        } else {
            // The step has to use its full 0.2 s before failing. The upper bound is wide so that a
            // slow machine does not fail the test.
            EXPECT_GE(waited, std::chrono::milliseconds(200));
            EXPECT_LT(waited, 10s);
        }
        // Lets the open request run into its timeout while its scene and client still exist,
        // before the next case replaces both.
        FramesUntilAnswered();
    }
}

}  // namespace
}  // namespace th::test
