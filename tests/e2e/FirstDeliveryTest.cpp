// A first installation from launch to the first delivery and back, headless, through the scenario
// runner with the real scenes, the autopilot and a registration service on loopback.

#include <chrono>
#include <sstream>
#include <string>

#include "app/Autopilot.h"
#include "app/ScenarioRunner.h"
#include "engine/net/HttpClient.h"
#include "game/GameTestSupport.h"
#include "game/LoopbackServer.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

using namespace std::chrono_literals;

class FirstDeliveryTest : public GameTest {
protected:
    FirstDeliveryTest() : GameTest(TIMBERHAUL_ASSET_DIR) {}

    // Frames until the reports in flight have been delivered and logged.
    void FramesUntilAnswered() {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        HttpClient* http = engine->systems().Find<HttpClient>();
        while (http->InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            http->WaitForResults(20ms);
            engine->Frame(kFrame);
        }
        Frames(2);
    }

    RecordingServer service;
};

TEST_F(FirstDeliveryTest, FreshInstallationToTheFirstDeliveryAndBack) {
    UseSettings(R"({"registrationBaseUrl": ")" + service.BaseUrl() + R"("})");
    std::ostringstream out;
    ScenarioRunner runner(*engine, out);
    InstallAutopilot(runner, *engine);
    ASSERT_EQ(runner.RunFile(std::string(TIMBERHAUL_E2E_DATA) + "/first_delivery.json"), 0)
        << runner.lastError();

    // Back in the menu after the delivery: mission 2 is open, the money shown is the saved money.
    ASSERT_EQ(engine->currentSceneIndex(), 0);
    int32_t money = prefs().GetInt(keys::kDolar);
    EXPECT_GE(money, 5000 + 15 * 1000);
    EXPECT_EQ(TextAt("Canvas/ParaPanel/GirisDolar"), std::to_string(money));
    EXPECT_EQ(prefs().GetInt(keys::kMissionIndexNum), 1);
    EXPECT_EQ(scene().Find("Canvas/MissionPanel/Mission2/Kilit"), nullptr);
    EXPECT_NE(scene().Find("Canvas/MissionPanel/Mission3/Kilit"), nullptr);

    // The service got the sign-up, and the progress update sent when the profile closed.
    FramesUntilAnswered();
    auto received = service.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].target,
              "/Quillmar/UserRegister.php?zelpo=kay%C4%B1tol&driverName=+Ali%20Veli"
              "&compnayName=Kaya%20%26%20O%C4%9Fullar%C4%B1&GuncellevelNum=1&GunceltruckNum=1");
    EXPECT_EQ(received[0].Param("compnayName"), "Kaya & Oğulları");
    EXPECT_EQ(received[1].Param("zelpo"), "guncelle");
    EXPECT_EQ(received[1].Param("driverName"), " Ali Veli");
    EXPECT_EQ(received[1].Param("GuncellevelNum"), "2");
    EXPECT_EQ(received[1].Param("GunceltruckNum"), "2");
    EXPECT_EQ(CountLogged("Form upload complete! verı guncellendıanswer 2", LogLevel::Info), 1);

    // Mission 2 starts from the list; mission 3 does not.
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Jobs"));
    EXPECT_FALSE(Press("Canvas/MissionPanel/Mission3"));
    EXPECT_TRUE(Press("Canvas/MissionPanel/Mission2"));
    EXPECT_EQ(prefs().GetInt(keys::kGecisSayi), 2);
}

}  // namespace
}  // namespace th::test
