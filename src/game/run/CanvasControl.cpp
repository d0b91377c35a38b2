#include "game/run/CanvasControl.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/menu/Loading.h"
#include "game/run/CarLight.h"
#include "game/run/MapManager.h"
#include "game/state/Keys.h"

namespace th {

bool CanvasControl::aracTersmi = false;
float CanvasControl::currentTime = 0;
int32_t CanvasControl::TotalDolar = 0;

namespace {

// Drawn twice per delivery, each uniformly over all five entries.
constexpr std::array<int32_t, 5> kTimeBonus = {200, 250, 500, 600, 750};
// Drawn once per failure, uniformly over all six entries.
constexpr std::array<int32_t, 6> kDamage = {20, 25, 50, 60, 75, 100};
// The cargo penalty the game-over panel shows; it equals WoodNum × 100 with the usual 15 logs.
constexpr int32_t kShownWoodPenalty = 1500;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

void SetShown(const Ref<Entity>& e, bool shown) {
    if (e) e->SetActive(shown);
}

void SetLabel(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void StopBody(Entity* e) {
    if (!e) return;
    if (auto* rb = e->GetComponent<Rigidbody>()) rb->SetVelocity(Vec3::Zero());
}

// An ended run takes no more driving from any device: hiding the HUD's controls stops the touch input,
// but the keyboard, a gamepad and the autopilot reach the truck through the engine's axes.
void StopDriving(Entity* truck) {
    if (!truck) return;
    for (VehicleController* controller : truck->GetComponentsInChildren<VehicleController>(true))
        controller->inputEnabled = false;
}

}  // namespace

std::string CanvasControl::FormatTime(float seconds) {
    // Far beyond any countdown, but keeps the integer conversions below defined.
    double t = std::fmax(-1e15, std::fmin(1e15, static_cast<double>(seconds)));
    int64_t minutes = static_cast<int64_t>(std::trunc(t)) / 60;
    // The remainder keeps the sign of the time and is rounded half away from zero; a remainder that
    // rounds to zero reads "0", never "-0".
    double rest = std::round(std::fmod(static_cast<double>(seconds), 60.0));
    if (!std::isfinite(rest)) rest = 0;
    int64_t wholeRest = static_cast<int64_t>(rest);
    return std::to_string(minutes) + ":" + std::to_string(wholeRest);
}

int32_t CanvasControl::AddMoney(int32_t money, int64_t amount) {
    int64_t sum = static_cast<int64_t>(money) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

void CanvasControl::Start() {
    aracTersmi = false;
    Trailer = RefTo(scene().FindWithTag(tags::kVagon));
    isGameover = false;
    currentTime = StartTime;
}

void CanvasControl::Update() {
    Truck = RefTo(scene().FindWithTag(tags::kVehicle));
    if (isStopped) {
        float dt = engine().time().deltaTime;
        currentTime -= dt;
        FuelCount -= FuelSpeed * dt;
    }
    // A delivered run is over: the losses below no longer apply to it (see FillFinishValues).
    if (currentTime <= 0) {
        if (!RunIsOver()) {
            isStopped = false;
            SetShown(ControlPanel, false);
            SetShown(ParkButton, false);
            Invoke("FillGameOverValues", 1.0f);
            isGameover = true;
        }
    } else if (!RunIsOver() && FuelCount <= 0) {
        SetShown(ControlPanel, false);
        SetShown(ParkButton, false);
        // Once: an empty tank brings truck and trailer to a halt, and physics carries on from there.
        StopBody(Truck.Get());
        StopBody(Trailer.Get());
        Invoke("FillGameOverValues", 1.0f);
        isGameover = true;
        isStopped = false;
    }
    ShowTime();
    ShowFuel();
    if (aracTersmi && !RunIsOver()) {
        isStopped = false;
        SetShown(ControlPanel, false);
        SetShown(ParkButton, false);
        Invoke("FillGameOverValues", 2.0f);
        isGameover = true;
    }
    // Every frame, since the truck is looked up every frame.
    if (RunIsOver()) StopDriving(Truck.Get());
}

void CanvasControl::ShowTime() {
    if (!TimeText) return;
    TimeText->text = FormatTime(currentTime);
    TimeText->color = currentTime > 60 ? kWhite : kRed;
}

void CanvasControl::ShowFuel() {
    if (!FuelBar) return;
    FuelBar->SetFillAmount(FuelCount / 100.0f);
    FuelBar->color = FuelCount > 20 ? kGreen : kRed;
}

void CanvasControl::SilenceAmbient() {
    Entity* mapManager = scene().FindWithTag(tags::kMapManager);
    if (!mapManager) return;
    if (auto* ambient = mapManager->GetComponent<AudioSource>()) ambient->SetEnabled(false);
}

void CanvasControl::ParkEtsinMi() {
    // An ended run offers no parking: a lost run is not paid, a delivered one not paid twice.
    if (RunIsOver()) return;
    SetShown(ParkButton, true);
}

void CanvasControl::ParkEtmeDursun() {
    SetShown(ParkButton, false);
}

void CanvasControl::FillFinishValues() {
    // Delivery and loss exclude each other, as a player expects: a run already lost (even while its
    // result is still on its way) is not paid, and a delivered run stops the clock and can no longer be
    // lost behind the finish panel, so it is never charged a penalty on top of the payout.
    if (RunIsOver()) return;
    isDelivered = true;
    isStopped = false;
    StopDriving(scene().FindWithTag(tags::kVehicle));
    SilenceAmbient();
    SetShown(ParkButton, false);
    SetShown(ControlPanel, false);
    SetShown(FinishPanel, true);
    int64_t cargo =
        static_cast<int64_t>(scene().index()) * 5000 + static_cast<int64_t>(MapManager::WoodNum) * 1000;
    SetLabel(WoodPrice, "+" + std::to_string(cargo));
    int i = engine().random().Range(0, 5);
    int j = engine().random().Range(0, 5);
    SetLabel(TimePrice, "+" + std::to_string(kTimeBonus[i]));
    int64_t payout = cargo + kTimeBonus[i] + kTimeBonus[j];
    SetLabel(ToplamDolar, "+" + std::to_string(payout));
    PrefStore& prefs = PrefStore::Of(engine());
    TotalDolar = AddMoney(prefs.GetInt(keys::kDolar), payout);
    LogInfo(std::to_string(TotalDolar));
    prefs.SetInt(keys::kDolar, TotalDolar);
    if (prefs.GetInt(keys::kMissionIndexNum) < scene().index())
        prefs.SetInt(keys::kMissionIndexNum, scene().index());
}

void CanvasControl::FillGameOverValues() {
    // The clock stays stopped behind the game-over panel: the countdown shows where the run ended
    // instead of running on below zero. A delivered run is never charged (see FillFinishValues).
    if (isDelivered) return;
    SilenceAmbient();
    SetShown(GameOverPanel, true);
    SetLabel(GameOverWoodPrice, "-" + std::to_string(kShownWoodPenalty));
    int k = engine().random().Range(0, 6);
    SetLabel(GameOverDamagePrice, "-" + std::to_string(kDamage[k]));
    SetLabel(GameOverToplamDolar, "-" + std::to_string(kDamage[k] + kShownWoodPenalty));
    PrefStore& prefs = PrefStore::Of(engine());
    TotalDolar =
        AddMoney(prefs.GetInt(keys::kDolar), -static_cast<int64_t>(MapManager::WoodNum) * 100 - kDamage[k]);
    LogInfo(std::to_string(TotalDolar));
    prefs.SetInt(keys::kDolar, TotalDolar);
}

void CanvasControl::StopButton() {
    SetShown(ControlPanel, false);
    SetShown(StopPanel, true);
    isStopped = !isStopped;
    engine().time().timeScale = 0;
}

void CanvasControl::CloseButton() {
    SetShown(ControlPanel, true);
    SetShown(StopPanel, false);
    isStopped = !isStopped;
    engine().time().timeScale = 1;
}

void CanvasControl::OpenLight() {
    CarLight::isLighting = true;
    SetShown(CloseLightImage, false);
    SetShown(OpenLightImage, true);
}

void CanvasControl::CloseLight() {
    CarLight::isLighting = false;
    SetShown(CloseLightImage, true);
    SetShown(OpenLightImage, false);
}

void CanvasControl::MainMenu() {
    engine().LoadScene(scenes::kMenu);
    Loading::isloading = true;
    Loading::fillCount = 0;
    engine().time().timeScale = 1;
}

void CanvasControl::NextOpen() {
    engine().LoadScene(scenes::kMenu);
    engine().time().timeScale = 1;
}

void CanvasControl::Restart() {
    PrefStore& prefs = PrefStore::Of(engine());
    prefs.SetInt(keys::kGecisSayi, AddMoney(prefs.GetInt(keys::kGecisSayi), 1));
    engine().LoadScene(scene().index());
    engine().time().timeScale = 1;
}

void CanvasControl::Register(TypeRegistry& types) {
    types
        .Register<CanvasControl>("CanvasControl")
        // Two referees would charge a lost run twice; the delivery zone talks to the scene's one.
        .SingleInScene()
        .LooksUpTag(tags::kVehicle)
        .LooksUpTag(tags::kVagon)
        .LooksUpTag(tags::kMapManager)
        .Field("WoodPrice", &CanvasControl::WoodPrice)
        .Field("TimePrice", &CanvasControl::TimePrice)
        .Field("ToplamDolar", &CanvasControl::ToplamDolar)
        .Field("GameOverWoodPrice", &CanvasControl::GameOverWoodPrice)
        .Field("GameOverDamagePrice", &CanvasControl::GameOverDamagePrice)
        .Field("GameOverToplamDolar", &CanvasControl::GameOverToplamDolar)
        .State("isGameover", &CanvasControl::isGameover)
        .Static("aracTersmi", &CanvasControl::aracTersmi)
        .Field("ControlPanel", &CanvasControl::ControlPanel)
        .Field("StopPanel", &CanvasControl::StopPanel)
        .Field("FinishPanel", &CanvasControl::FinishPanel)
        .Field("GameOverPanel", &CanvasControl::GameOverPanel)
        .Field("ParkButton", &CanvasControl::ParkButton)
        .Field("TimeText", &CanvasControl::TimeText)
        .Static("currentTime", &CanvasControl::currentTime)
        .Field("StartTime", &CanvasControl::StartTime)
        .State("isStopped", &CanvasControl::isStopped)
        .Static("TotalDolar", &CanvasControl::TotalDolar)
        .State("Truck", &CanvasControl::Truck)
        .State("Trailer", &CanvasControl::Trailer)
        .Field("FuelBar", &CanvasControl::FuelBar)
        .Field("FuelCount", &CanvasControl::FuelCount)
        .Field("FuelSpeed", &CanvasControl::FuelSpeed)
        .Field("OpenLightImage", &CanvasControl::OpenLightImage)
        .Field("CloseLightImage", &CanvasControl::CloseLightImage)
        .State("isDelivered", &CanvasControl::isDelivered)
        .Op("ParkEtsinMi", &CanvasControl::ParkEtsinMi)
        .Op("ParkEtmeDursun", &CanvasControl::ParkEtmeDursun)
        .Op("FillFinishValues", &CanvasControl::FillFinishValues)
        .Op("FillGameOverValues", &CanvasControl::FillGameOverValues)
        .Op("StopButton", &CanvasControl::StopButton)
        .Op("CloseButton", &CanvasControl::CloseButton)
        .Op("OpenLight", &CanvasControl::OpenLight)
        .Op("CloseLight", &CanvasControl::CloseLight)
        .Op("MainMenu", &CanvasControl::MainMenu)
        .Op("NextOpen", &CanvasControl::NextOpen)
        .Op("Restart", &CanvasControl::Restart);
}

}  // namespace th
