// The real menu scene (assets/scenes/menu.json, scene 0) through the real loop: what a player sees and
// what is saved, from a fresh installation on.

#include <cmath>
#include <string>
#include <vector>

#include "app/PointerPicker.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneLibrary.h"
#include "engine/render/Lens.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Toggle.h"
#include "game/GameTestSupport.h"
#include "game/menu/GameManager.h"
#include "game/menu/Loading.h"
#include "game/state/Keys.h"
#include "game/world/RotateCamera.h"

namespace th::test {
namespace {

constexpr const char* kMain = "Canvas/EnteringPanel/";
constexpr const char* kCars = "Canvas/ArabaSecPanel/";
constexpr const char* kInfo = "Canvas/ArabaSecPanel/Info/";
constexpr const char* kSignUp = "Canvas/CompanyPanel/";
constexpr const char* kSettings = "Canvas/SettingPanel/";

class MenuSceneTest : public GameTest {
protected:
    MenuSceneTest() : GameTest(TIMBERHAUL_ASSET_DIR) {}

    void Boot() {
        engine->LoadSceneNow(0);
        Seconds(2.6f);
    }
    // A player who signed up and took the gift before.
    void Returning(int32_t money) {
        prefs().SetInt(keys::kIsCompCreated, 2);
        prefs().SetInt(keys::kIsGiftGiven, 2);
        prefs().SetInt(keys::kDolar, money);
    }
    GameManager& Garage() { return Single<GameManager>(); }
    std::string IntroTruck() { return Garage().IntroCar ? Garage().IntroCar->name() : "<none>"; }
    std::string Money() { return TextAt("Canvas/ParaPanel/GirisDolar"); }
};

TEST_F(MenuSceneTest, EveryMenuSceneAndTemplatePassesTheCheck) {
    EXPECT_EQ(engine->library().CheckAll(), std::vector<std::string>{});
    EXPECT_EQ(engine->library().SceneFile(0).filename(), "menu.json");
}

TEST_F(MenuSceneTest, FreshInstallationBootsThroughTheLoadingScreenIntoTheSignUp) {
    engine->LoadSceneNow(0);
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    Frames(1);
    // The first frame: the garage, the settings and the badges have taken their saved state.
    EXPECT_EQ(IntroTruck(), "Ranger");
    EXPECT_TRUE(Garage().IntroCar->activeSelf());
    EXPECT_EQ(prefs().GetString("Ranger"), "Ranger");
    EXPECT_EQ(prefs().GetString(keys::kControlMode), "Buttons");
    EXPECT_EQ(prefs().GetInt(keys::kSound), 0);
    EXPECT_EQ(prefs().GetInt(keys::kQualityIndex), 0);
    EXPECT_TRUE(Shown(std::string(kSettings) + "Buttons/Marker"));
    EXPECT_NE(scene().Find("Canvas/MissionPanel/Mission2/Kilit"), nullptr);
    Frames(1);
    EXPECT_EQ(scene().Find("Canvas/MissionPanel/Mission1/Kilit"), nullptr);
    for (int n = 2; n <= 6; ++n)
        EXPECT_NE(scene().Find("Canvas/MissionPanel/Mission" + std::to_string(n) + "/Kilit"), nullptr) << n;

    Seconds(2.3f);
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    Seconds(0.2f);
    EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(Shown("Canvas/CompanyPanel"));
    EXPECT_FALSE(Shown("Canvas/ParaPanel"));
    EXPECT_FALSE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(At("MenuMusic").GetComponent<AudioSource>()->enabled());
    // The entrance view: its set and camera, not the garage's.
    EXPECT_TRUE(Shown("Giris"));
    EXPECT_TRUE(Shown("IntroCamera"));
    EXPECT_FALSE(Shown("Garaj"));
    EXPECT_FALSE(Shown("SelectCamera"));
}

TEST_F(MenuSceneTest, SignUpThenTheWelcomeGiftOpensTheMainPanelWith10000) {
    Boot();
    // Both names are needed.
    ASSERT_TRUE(Type(std::string(kSignUp) + "CompanyInput", "Kaya Nakliyat"));
    ASSERT_TRUE(Press(std::string(kSignUp) + "Create"));
    EXPECT_TRUE(Shown(std::string(kSignUp) + "TakeInput"));
    EXPECT_FALSE(prefs().HasKey(keys::kCompanyName));
    ASSERT_TRUE(Press(std::string(kSignUp) + "TakeInput/Close"));
    EXPECT_FALSE(Shown(std::string(kSignUp) + "TakeInput"));

    ASSERT_TRUE(Type(std::string(kSignUp) + "DriverInput", "Ali Veli"));
    ASSERT_TRUE(Press(std::string(kSignUp) + "Create"));
    EXPECT_EQ(prefs().GetString(keys::kCompanyName), "Kaya Nakliyat");
    EXPECT_EQ(prefs().GetString(keys::kDriverName), "Ali Veli");
    EXPECT_EQ(prefs().GetInt(keys::kIsCompCreated), 2);
    // No registration address is set in tests: the report is not sent, and the log says so.
    EXPECT_TRUE(Logged("not sent: no registrationBaseUrl"));
    EXPECT_FALSE(Shown("Canvas/CompanyPanel"));
    EXPECT_TRUE(Shown("Canvas/CompanyGiftPanel"));
    EXPECT_FALSE(Shown("Canvas/EnteringPanel"));

    ASSERT_TRUE(Press("Canvas/CompanyGiftPanel/Start"));
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 10000);
    EXPECT_EQ(prefs().GetInt(keys::kIsGiftGiven), 2);
    EXPECT_FALSE(Shown("Canvas/CompanyGiftPanel"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("Canvas/ParaPanel"));
    Frames(1);
    EXPECT_EQ(Money(), "10000");
    // The garage's shop amount shows the gift too.
    ASSERT_TRUE(Press(std::string(kMain) + "Garage"));
    EXPECT_EQ(TextAt(std::string(kCars) + "ParaButton/DolarInfo"), "10000");

    // The next launch goes straight to the main panel.
    engine->types().ResetAllStatics();
    Boot();
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("Canvas/ParaPanel"));
    EXPECT_FALSE(Shown("Canvas/CompanyPanel"));
    EXPECT_EQ(Money(), "10000");
}

// Closing the game on the gift panel must not lose the gift: the next start offers it again.
TEST_F(MenuSceneTest, AGiftLeftOnTheTableIsOfferedAtTheNextStart) {
    Boot();
    ASSERT_TRUE(Type(std::string(kSignUp) + "CompanyInput", "Kaya Nakliyat"));
    ASSERT_TRUE(Type(std::string(kSignUp) + "DriverInput", "Ali Veli"));
    ASSERT_TRUE(Press(std::string(kSignUp) + "Create"));
    ASSERT_TRUE(Shown("Canvas/CompanyGiftPanel"));

    engine->types().ResetAllStatics();
    Boot();
    EXPECT_TRUE(Shown("Canvas/CompanyGiftPanel"));
    EXPECT_FALSE(Shown("Canvas/EnteringPanel"));
    EXPECT_FALSE(Shown("Canvas/CompanyPanel"));
    ASSERT_TRUE(Press("Canvas/CompanyGiftPanel/Start"));
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 10000);
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("Canvas/ParaPanel"));
}

TEST_F(MenuSceneTest, TheNameInputsStopAtTheirCharacterLimit) {
    Boot();
    ASSERT_TRUE(Type(std::string(kSignUp) + "CompanyInput", "Çok Uzun Bir Şirket Adı Nakliyat Ltd"));
    ASSERT_TRUE(Type(std::string(kSignUp) + "DriverInput", "Ali"));
    ASSERT_TRUE(Press(std::string(kSignUp) + "Create"));
    EXPECT_EQ(prefs().GetString(keys::kCompanyName), "Çok Uzun Bir Şirket Adı ");
}

TEST_F(MenuSceneTest, BuyingAndSelectingTruck1WithTheWelcomeGift) {
    Returning(10000);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Garage"));
    EXPECT_TRUE(Shown("Garaj"));
    EXPECT_TRUE(Shown("SelectCamera"));
    EXPECT_FALSE(Shown("IntroCamera"));
    EXPECT_EQ(TextAt(std::string(kCars) + "ParaButton/DolarInfo"), "10000");
    EXPECT_EQ(TextAt(std::string(kInfo) + "CarName"), "Ranger");
    EXPECT_TRUE(Shown(std::string(kInfo) + "Play"));

    ASSERT_TRUE(Press(std::string(kCars) + "Right"));
    EXPECT_EQ(TextAt(std::string(kInfo) + "CarName"), "Hauler");
    EXPECT_EQ(TextAt(std::string(kInfo) + "OzelDolar/Price"), "10000");
    EXPECT_TRUE(Shown(std::string(kInfo) + "Lock"));
    // The select control sits in the hidden Play group: it cannot be pressed before buying.
    EXPECT_FALSE(Press(std::string(kInfo) + "Play/Select"));
    ASSERT_TRUE(Press(std::string(kInfo) + "Lock/Buy"));
    // The gift buys truck 1 exactly.
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 0);
    EXPECT_EQ(prefs().GetInt(keys::kOwnTruckNum), 1);
    EXPECT_EQ(TextAt(std::string(kCars) + "ParaButton/DolarInfo"), "0");
    ASSERT_TRUE(Press(std::string(kInfo) + "Play/Select"));
    EXPECT_EQ(prefs().GetInt(keys::kSelectedCarNum), 1);
    EXPECT_EQ(IntroTruck(), "Hauler");
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("IntroCamera"));
    Frames(1);
    EXPECT_EQ(Money(), "0");

    // The next truck costs more than is left: the warning, nothing charged.
    ASSERT_TRUE(Press(std::string(kMain) + "Garage"));
    EXPECT_EQ(TextAt(std::string(kInfo) + "CarName"), "Hauler");
    ASSERT_TRUE(Press(std::string(kCars) + "Right"));
    ASSERT_TRUE(Press(std::string(kInfo) + "Lock/Buy"));
    EXPECT_TRUE(Shown("Canvas/WarningPanel"));
    EXPECT_FALSE(Shown(std::string(kCars) + "ParaButton"));
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 0);
    ASSERT_TRUE(Press("Canvas/WarningPanel/Close"));
    EXPECT_FALSE(Shown("Canvas/WarningPanel"));
    // The money button leads to the shop, which closes to the entrance view.
    ASSERT_TRUE(Press(std::string(kCars) + "ParaButton"));
    EXPECT_TRUE(Shown("Canvas/ShopPanel"));
    ASSERT_TRUE(Press("Canvas/ShopPanel/Back"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_TRUE(Shown("Giris"));
    EXPECT_FALSE(Shown("Garaj"));
    EXPECT_EQ(IntroTruck(), "Hauler");
}

TEST_F(MenuSceneTest, NegativeMoneyOnEnteringTheMenuIsStoredAsZero) {
    Returning(-1800);
    engine->LoadSceneNow(0);
    Frames(1);
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 0);
    EXPECT_EQ(Money(), "0");
    EXPECT_EQ(TextAt(std::string(kCars) + "ParaButton/DolarInfo"), "0");
}

TEST_F(MenuSceneTest, TheJobsListOpensMissionsUpToTheHighestFinished) {
    Returning(0);
    prefs().SetInt(keys::kMissionIndexNum, 2);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Jobs"));
    EXPECT_TRUE(Shown("Canvas/MissionPanel"));
    for (int n = 1; n <= 6; ++n) {
        std::string m = "Canvas/MissionPanel/Mission" + std::to_string(n);
        EXPECT_EQ(scene().Find(m + "/Kilit") == nullptr, n <= 3) << n;
    }
    EXPECT_FALSE(Press("Canvas/MissionPanel/Mission4"));
    EXPECT_EQ(prefs().GetInt(keys::kGecisSayi), 0);
    ASSERT_TRUE(Press("Canvas/MissionPanel/Back"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));

    ASSERT_TRUE(Press(std::string(kMain) + "Jobs"));
    ASSERT_TRUE(Press("Canvas/MissionPanel/Mission3"));
    EXPECT_EQ(prefs().GetInt(keys::kGecisSayi), 1);
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(Loading::isloading);
    Seconds(2.1f);
    EXPECT_EQ(engine->currentSceneIndex(), 0);
    Seconds(0.2f);
    if (engine->library().SceneCount() > 3)
        EXPECT_EQ(engine->currentSceneIndex(), 3);
    else
        EXPECT_TRUE(Logged("scene 3 cannot be loaded"));
}

// The sixth mission opens once the fifth is finished; the free-roam scene is always open, and its menu
// button leads back.
TEST_F(MenuSceneTest, TheClearingOpensAfterMissionFiveAndFreeRoamIsAlwaysOpen) {
    Returning(0);
    prefs().SetInt(keys::kMissionIndexNum, 4);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Jobs"));
    EXPECT_NE(scene().Find("Canvas/MissionPanel/Mission6/Kilit"), nullptr);
    EXPECT_FALSE(Press("Canvas/MissionPanel/Mission6"));
    ASSERT_TRUE(Press("Canvas/MissionPanel/FreeRoam"));
    Seconds(2.3f);
    ASSERT_EQ(engine->currentSceneIndex(), 7);
    EXPECT_EQ(engine->library().SceneFile(7).filename(), "freeroam.json");
    EXPECT_NE(scene().Find("Walker"), nullptr);
    ASSERT_TRUE(Press("HUD/MenuButton"));
    Frames(1);
    EXPECT_EQ(engine->currentSceneIndex(), 0);

    prefs().SetInt(keys::kMissionIndexNum, 5);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Jobs"));
    EXPECT_EQ(scene().Find("Canvas/MissionPanel/Mission6/Kilit"), nullptr);
    ASSERT_TRUE(Press("Canvas/MissionPanel/Mission6"));
    Seconds(2.3f);
    EXPECT_EQ(engine->currentSceneIndex(), 6);
}

TEST_F(MenuSceneTest, SettingsPanelSavesEveryChoice) {
    Returning(0);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Settings"));
    EXPECT_TRUE(Shown("Canvas/SettingPanel"));
    EXPECT_FALSE(Shown("Canvas/EnteringPanel"));
    ASSERT_TRUE(Press(std::string(kSettings) + "Wheel"));
    EXPECT_EQ(prefs().GetString(keys::kControlMode), "Str");
    EXPECT_TRUE(Shown(std::string(kSettings) + "Wheel/Marker"));
    EXPECT_FALSE(Shown(std::string(kSettings) + "Buttons/Marker"));
    EXPECT_FALSE(Shown(std::string(kSettings) + "Tilt/Marker"));
    ASSERT_TRUE(Press(std::string(kSettings) + "Sound"));
    Frames(1);
    EXPECT_EQ(prefs().GetInt(keys::kSound), 1);
    // The music follows within a frame once the loading screen has finished.
    EXPECT_FALSE(At("MenuMusic").GetComponent<AudioSource>()->enabled());
    auto* quality = At(std::string(kSettings) + "Quality").GetComponent<Dropdown>();
    EXPECT_EQ(quality->options().size(), 5u);
    quality->Pick(2);
    Frames(1);
    EXPECT_EQ(engine->qualityLevel(), 2);
    EXPECT_EQ(prefs().GetInt(keys::kQualityIndex), 2);
    ASSERT_TRUE(Press(std::string(kSettings) + "Close"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));

    // Restored on the next launch, music off after the loading screen.
    engine->types().ResetAllStatics();
    Boot();
    EXPECT_EQ(engine->qualityLevel(), 2);
    EXPECT_FALSE(At(std::string(kSettings) + "Sound").GetComponent<Toggle>()->isOn());
    EXPECT_FALSE(At("MenuMusic").GetComponent<AudioSource>()->enabled());
    EXPECT_TRUE(Shown(std::string(kSettings) + "Wheel/Marker"));
}

TEST_F(MenuSceneTest, SocialLinksPayOnceEachAndTheStoreButtonsOpenTheStore) {
    Returning(1000);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Gift"));
    EXPECT_TRUE(Shown("Canvas/GiftPanel"));
    ASSERT_TRUE(Press("Canvas/GiftPanel/Facebook"));
    ASSERT_TRUE(Press("Canvas/GiftPanel/Instagram"));
    Seconds(5.1f);
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 11000);
    ASSERT_TRUE(Press("Canvas/GiftPanel/Facebook"));
    Seconds(5.1f);
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 11000);
    EXPECT_EQ(Money(), "11000");
    ASSERT_TRUE(Press("Canvas/GiftPanel/Close"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));

    ASSERT_TRUE(Press(std::string(kMain) + "Rate"));
    ASSERT_TRUE(Press(std::string(kMain) + "More"));
    const auto& opened = engine->openedUrls();
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    EXPECT_EQ(opened[3], "https://play.google.com/store/apps/details?id=com.Velmora.Zorvane&hl=en_US&gl=US");
    EXPECT_EQ(opened[4], "https://play.google.com/store/apps/developer?id=Velmora&hl=en_US&gl=US");
}

TEST_F(MenuSceneTest, TheCompanyButtonOpensTheProfileWhichFollowsTheSave) {
    Returning(41250);
    prefs().SetString(keys::kCompanyName, "Kaya Nakliyat");
    prefs().SetString(keys::kDriverName, "Ali");
    prefs().SetInt(keys::kOwnTruckNum, 2);
    prefs().SetInt(keys::kMissionIndexNum, 5);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Company"));
    EXPECT_TRUE(Shown("Canvas/CompanyValuePanel"));
    Frames(1);
    const std::string p = "Canvas/CompanyValuePanel/";
    EXPECT_EQ(TextAt(p + "CompanyName"), "Kaya Nakliyat");
    EXPECT_EQ(TextAt(p + "Drivername"), "Ali");
    EXPECT_EQ(TextAt(p + "TruckNum"), "3");
    EXPECT_EQ(TextAt(p + "Level"), "6");
    EXPECT_EQ(TextAt(p + "Income"), "41250");
    EXPECT_EQ(TextAt(p + "CompanyValue"), "30500");
    ASSERT_TRUE(Press(p + "Close"));
    EXPECT_FALSE(Shown("Canvas/CompanyValuePanel"));
    EXPECT_TRUE(Logged("progress update not sent: no registrationBaseUrl"));
}

TEST_F(MenuSceneTest, TheTrucksOnShowStandStillWhateverThePlayerPresses) {
    Returning(0);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Garage"));
    Seconds(1);
    Entity* truck = Garage().ActiveCar->FindChild("Tractor");
    ASSERT_NE(truck, nullptr);
    // The stand turns slowly by itself; on it, the truck does not move.
    const Transform& stand = At("Garaj/Stand").transform();
    Vec3 before = stand.InverseTransformPoint(truck->transform().position());
    engine->input().SetAxis("Vertical", 1);
    engine->input().SetAxis("Horizontal", 1);
    Seconds(2);
    engine->input().SetAxis("Vertical", 0);
    engine->input().SetAxis("Horizontal", 0);
    EXPECT_LT((stand.InverseTransformPoint(truck->transform().position()) - before).Magnitude(), 0.05f);
    // Standing on the garage floor, not falling through it.
    EXPECT_GT(truck->transform().position().y, 0.2f);
}

// The garage's display stand: it turns slowly by itself (RotateCamera), a drag across the truck on show
// spins it faster, the truck turns with it and stays on it, and once the finger is lifted the stand slows
// back to its own slow turn.
TEST_F(MenuSceneTest, DraggingTheTruckOnShowSpinsItOnItsStand) {
    Returning(0);
    Boot();
    ASSERT_TRUE(Press(std::string(kMain) + "Garage"));
    Frames(10);
    Entity& stand = At("Garaj/Stand");
    Entity* tractor = Garage().ActiveCar->FindChild("Tractor");
    ASSERT_NE(tractor, nullptr);
    const Vec3 centre = stand.transform().position();
    const Vec3 offset = tractor->transform().position() - centre;
    const float standYaw = stand.transform().eulerAngles().y;
    const float truckYaw = tractor->transform().eulerAngles().y;

    // The player presses on the truck (found along the middle row of the screen, right of the info panel)
    // and drags to the left, as the window reports a mouse or finger drag: pointer movement and "Mouse X"
    // together.
    Input& input = engine->input();
    Vec2 pointer = input.screenSize() * 0.5f;
    const std::string truckPath = Garage().ActiveCar->Path() + "/";
    for (float x = input.screenSize().x * 0.5f; x < input.screenSize().x; x += 8) {
        Entity* hit = PickEntityUnderPointer(scene(), {x, pointer.y});
        if (hit && hit->Path().rfind(truckPath, 0) == 0) {
            pointer.x = x + 24;
            break;
        }
    }
    input.PointerDown(pointer, 0);
    Frames(1);
    Entity* pressed = PickEntityUnderPointer(scene(), pointer);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->Path().rfind(Garage().ActiveCar->Path() + "/", 0), 0u) << pressed->Path();
    for (int i = 0; i < 20; ++i) {
        pointer.x -= 12;
        input.PointerMove(pointer);
        input.SetAxis("Mouse X", -1.2f);
        Frames(1);
    }
    input.SetAxis("Mouse X", 0);
    input.PointerUp(pointer, 0);
    Frames(1);
    auto yawTurned = [](float from, float to) {
        float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
        return d;
    };
    const float turned = yawTurned(standYaw, stand.transform().eulerAngles().y);
    // The torque is (0, -1, 0) × Mouse X: a drag to the left raises the stand's yaw.
    EXPECT_GT(turned, 5.0f);
    EXPECT_NEAR(yawTurned(truckYaw, tractor->transform().eulerAngles().y), turned, 0.5f);
    const Vec3 turnedOffset = tractor->transform().position() - stand.transform().position();
    EXPECT_NEAR(turnedOffset.Magnitude(), offset.Magnitude(), 0.01f) << "the truck stays on its stand";
    EXPECT_NEAR((stand.transform().position() - centre).Magnitude(), 0.0f, 1e-4f) << "the stand stays put";

    // Released: it coasts on and settles back to the turntable's own rate.
    Seconds(6);
    const float resting = stand.transform().eulerAngles().y;
    Seconds(1);
    const auto* turntable = stand.GetComponent<RotateCamera>();
    ASSERT_NE(turntable, nullptr);
    EXPECT_GT(turntable->hız, 0);
    EXPECT_NEAR(yawTurned(resting, stand.transform().eulerAngles().y), float(turntable->hız), 0.2f);
    // The next truck browsed to stands on the stand as the first did.
    ASSERT_TRUE(Press(std::string(kCars) + "Right"));
    Frames(2);
    EXPECT_EQ(Garage().ActiveCar->parent(), stand.FindChild("SpawnPoint"));
}

TEST_F(MenuSceneTest, EachViewIsSeenThroughItsSetsCamera) {
    Returning(0);
    Boot();
    ASSERT_NE(Lens::Main(scene()), nullptr);
    EXPECT_EQ(Lens::Main(scene())->entity().name(), "IntroCamera");
    ASSERT_TRUE(Press(std::string(kMain) + "Garage"));
    Frames(1);
    ASSERT_NE(Lens::Main(scene()), nullptr);
    EXPECT_EQ(Lens::Main(scene())->entity().name(), "SelectCamera");
    ASSERT_TRUE(Press(std::string(kCars) + "Right"));
    Frames(1);
    EXPECT_EQ(Lens::Main(scene())->entity().name(), "SelectCamera");
}

// The run's NextOpen leaves the bar where it stood when the mission replaced the menu.
TEST_F(MenuSceneTest, ReturningByNextOpenFinishesTheLoadingScreenSooner) {
    Returning(0);
    Loading::isloading = true;
    Loading::fillCount = 88;
    engine->LoadSceneNow(0);
    Seconds(0.35f);
    EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
}

// Escape (and a gamepad's B) goes back in the menu: from the garage, the mission list and the settings to
// the main panel; on the main panel it changes nothing.
TEST_F(MenuSceneTest, EscapeGoesBackFromEverySubPanel) {
    Returning(1000);
    Boot();
    Input& input = engine->input();
    auto tap = [&](const char* key) {
        input.SetKey(key, true);
        Frames(1);
        input.SetKey(key, false);
        Frames(1);
    };
    Entity& main = At("Canvas/EnteringPanel");
    for (const char* open : {"Garage", "Jobs", "Settings"}) {
        SCOPED_TRACE(open);
        ASSERT_TRUE(Press(std::string(kMain) + open));
        Frames(2);
        EXPECT_FALSE(main.activeSelf() && std::string(open) != "Settings");
        tap(std::string(open) == "Jobs" ? "Back" : "Escape");
        EXPECT_TRUE(main.activeInHierarchy());
        EXPECT_FALSE(At("Canvas/ArabaSecPanel").activeSelf());
        EXPECT_FALSE(At("Canvas/MissionPanel").activeSelf());
        EXPECT_FALSE(At("Canvas/SettingPanel").activeSelf());
    }
    tap("Escape");
    EXPECT_TRUE(main.activeInHierarchy());
}

}  // namespace
}  // namespace th::test
