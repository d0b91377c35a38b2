#include "app/GameApp.h"

#include "app/PointerPicker.h"
#include "engine/ads/AdsClient.h"
#include "engine/ads/AdsSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpPollSystem.h"
#include "engine/net/Settings.h"
#include "engine/push/InstallationId.h"
#include "engine/push/PushClient.h"
#include "engine/push/PushPollSystem.h"
#include "engine/ui/OverlayLayer.h"
#include "engine/vehicle/VehicleTouchInput.h"
#include "game/GameTypes.h"
#include "game/state/SteeringModes.h"

namespace th {

std::unique_ptr<Engine> CreateGameEngine(EngineConfig config, const std::filesystem::path& settingsFile) {
    auto engine = std::make_unique<Engine>(config);
    RegisterGameTypes(engine->types());
    engine->SetService<SteeringModeTable>(std::make_shared<SteeringModeTable>(GameSteeringModes()));
    auto settings = std::make_shared<Settings>(
        config.dataDir.empty() ? Settings()
                               : Settings::Load(config.dataDir / "settings.json", engine->log()));
    if (!settingsFile.empty()) settings->Apply(Settings::Load(settingsFile, engine->log()));
    engine->SetService<Settings>(settings);
    auto http = std::make_shared<HttpClient>(engine->log());
    engine->SetService<HttpClient>(http);
    engine->AddSystem(std::make_unique<HttpPollSystem>(http));
    PushClient::Options push;
    push.brokerUrl = settings->Get("pushBrokerUrl");
    push.token = InstallationId::LoadOrCreate(config.dataDir, engine->log());
    auto pushClient = std::make_shared<PushClient>(engine->log(), push);
    engine->SetService<PushClient>(pushClient);
    engine->AddSystem(std::make_unique<PushPollSystem>(pushClient));
    engine->AddSystem(std::make_unique<PointerPickerSystem>());
    auto overlay = std::make_shared<OverlayLayer>();
    engine->SetService<OverlayLayer>(overlay);
    AdsClient::Options ads;
    ads.serverUrl = settings->Get("adServerUrl");
    auto adsClient = AdsClient::Create(ads, &engine->log());
    engine->SetService<AdsClient>(adsClient);
    engine->AddSystem(std::make_unique<AdsSystem>(*engine, adsClient, overlay.get()));
    return engine;
}

}  // namespace th
