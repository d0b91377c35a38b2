#include "app/GameApp.h"

#include "app/EngineTypes.h"
#include "app/PointerPicker.h"
#include "app/SaveNotice.h"
#include "engine/ads/AdsClient.h"
#include "engine/ads/AdsSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Settings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/push/InstallationId.h"
#include "engine/push/PushClient.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/OverlayLayer.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/vehicle/VehicleTouchInput.h"
#include "game/GameTypes.h"
#include "game/state/SettingKeys.h"
#include "game/state/SteeringModes.h"

namespace th {

std::unique_ptr<Engine> CreateGameEngine(EngineConfig config, const std::filesystem::path& settingsFile) {
    auto engine = std::make_unique<Engine>(config);
    RegisterEngineTypes(engine->types());
    RegisterGameTypes(engine->types());

    // Every scene gets these, made in this order before its first entity; their hooks run in this order.
    engine->sceneServices().Install<PhysicsWorld>();
    engine->sceneServices().Install<PhysicsWorld2D>();
    engine->sceneServices().Install<UiEventSystem>();

    // These live as long as the engine; their hooks run in this order and they end in the opposite one.
    // The store comes first, so that it commits before anything else hears of a scene change.
    std::filesystem::path storeFile;
    if (!config.dataDir.empty()) storeFile = config.dataDir / "prefs.sqlite";
    engine->systems().Install(std::make_unique<PrefStore>(storeFile, engine->log()));
    Settings& settings = engine->systems().Install(std::make_unique<Settings>(
        config.dataDir.empty()
            ? Settings(settings::GameSettingKeys())
            : Settings::Load(config.dataDir / "settings.json", settings::GameSettingKeys(), engine->log())));
    if (!settingsFile.empty())
        settings.Apply(Settings::Load(settingsFile, settings::GameSettingKeys(), engine->log()));
    engine->systems().Install(std::make_unique<HttpClient>(engine->log()));
    PushClient::Options push;
    push.brokerUrl = settings.Get(settings::kPushBrokerUrl);
    push.token = InstallationId::LoadOrCreate(config.dataDir, engine->log());
    engine->systems().Install(std::make_unique<PushClient>(engine->log(), push));
    engine->systems().Install(std::make_unique<PointerPickerSystem>());
    engine->systems().Install(std::make_unique<SteeringModeTable>(GameSteeringModes()));
    // The ads client draws on the overlay layer, which the widget renderer draws above every widget.
    OverlayLayer& overlay = engine->systems().Install(std::make_unique<OverlayLayer>());
    // Says on screen when progress stops reaching the save file (a read-only folder, a full disk).
    engine->systems().Install(std::make_unique<SaveNotice>(PrefStore::Of(*engine), overlay));
    AdsClient::Options ads;
    ads.serverUrl = settings.Get(settings::kAdServerUrl);
    engine->systems().Install(
        std::make_unique<AdsSystem>(*engine, AdsClient::Create(ads, &engine->log()), &overlay));
    return engine;
}

}  // namespace th
