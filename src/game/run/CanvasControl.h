#pragma once
// The referee of a delivery run, on the HUD of every mission scene: runs the countdown and the fuel
// gauge, decides when the run is lost (time out, empty tank, water), pays out when the player parks in
// the delivery zone, charges a penalty when the run is lost, and serves the HUD's buttons.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Text;
class Image;

class CanvasControl : public Component {
public:
    Ref<Text> WoodPrice;
    Ref<Text> TimePrice;
    Ref<Text> ToplamDolar;
    Ref<Text> GameOverWoodPrice;
    Ref<Text> GameOverDamagePrice;
    Ref<Text> GameOverToplamDolar;
    // Raised by a water zone; the next per-frame update loses the run. Cleared when a run starts.
    static bool aracTersmi;
    // The driving controls: steering, pedals, the pause and light buttons.
    Ref<Entity> ControlPanel;
    Ref<Entity> StopPanel;
    Ref<Entity> FinishPanel;
    Ref<Entity> GameOverPanel;
    // Shown while the truck's "park" collider stands in the delivery zone.
    Ref<Entity> ParkButton;
    Ref<Text> TimeText;
    // Seconds left in the run.
    static float currentTime;
    // The countdown's length in seconds.
    float StartTime = 180;
    // The money total after the last result, as stored under "Dolar".
    static int32_t TotalDolar;
    Ref<Image> FuelBar;
    // Fuel left; 100 fills the gauge.
    float FuelCount = 100;
    // Fuel used per second while the clock runs; 0 never empties the tank.
    float FuelSpeed = 0;
    Ref<Entity> OpenLightImage;
    Ref<Entity> CloseLightImage;

    void Start() override;
    void Update() override;

    // Called by the delivery zone when a "park" collider enters / leaves it.
    void ParkEtsinMi();
    void ParkEtmeDursun();
    // The park button: pays out.
    void FillFinishValues();
    // Delayed call after a loss: charges the penalty.
    void FillGameOverValues();
    void StopButton();
    void CloseButton();
    void OpenLight();
    void CloseLight();
    void MainMenu();
    void NextOpen();
    void Restart();

    // The run has been lost (its result may still be on its way) / has been delivered.
    bool IsLost() const { return isGameover; }
    bool IsDelivered() const { return isDelivered; }

    // The countdown label for `seconds` left: whole minutes, ":", the remaining seconds rounded, unpadded.
    static std::string FormatTime(float seconds);

    static void Register(TypeRegistry& types);

private:
    bool RunIsOver() const { return isGameover || isDelivered; }
    void ShowTime();
    void ShowFuel();
    void SilenceAmbient();
    // Money is a 32-bit value; a sum beyond its range stops at the limit instead of wrapping around.
    static int32_t AddMoney(int32_t money, int64_t amount);

    bool isGameover = false;
    // The clock runs while this is true (despite its name).
    bool isStopped = true;
    Ref<Entity> Truck;
    Ref<Entity> Trailer;
    // A delivered run is over: it can no longer be lost (nor paid twice).
    bool isDelivered = false;
};

}  // namespace th
