/*
 * Mirrors saved company data into text labels and reports progress when the panel closes. Update
 * only reads the store and derives the shown figures from it, so the labels need no notification
 * when a value changes. CloseButton hides the panel at once and leaves the report to a routine
 * that waits for the answer on its own.
 */
#include "game/online/EnterCompInput.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Text.h"
#include "game/online/RegistrationService.h"
#include "game/state/Keys.h"

namespace th {

namespace {

// Unassigned labels are skipped, so a panel may show only some of the figures.
void SetText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.Get()) t->text = text;
}

}  // namespace

void EnterCompInput::Update() {
    const PrefStore& prefs = PrefStore::Of(engine());
    // Figures are worked out in 64 bits: saved values at the ends of their range must not overflow.
    int64_t trucks = prefs.GetInt(keys::kOwnTruckNum);
    int64_t missions = prefs.GetInt(keys::kMissionIndexNum);
    SetText(CompanyName, prefs.GetString(keys::kCompanyName));
    SetText(Drivername, prefs.GetString(keys::kDriverName));
    // The saved count leaves out the first truck: a saved 0 shows as 1.
    SetText(TruckNum, std::to_string(trucks + 1));
    SetText(Income, std::to_string(prefs.GetInt(keys::kDolar)));
    SetText(Level, std::to_string(missions + 1));
    // The value starts at 10000 and grows by 10000 per saved truck and 100 per mission: 2 trucks
    // and 4 missions give 20000 + 400 + 10000 = 30400.
    SetText(CompanyValue, std::to_string(trucks * 10000 + missions * 100 + 10000));
}

void EnterCompInput::CloseButton() {
    if (Entity* panel = CompanyValuePanel.Get()) panel->SetActive(false);
    StartRoutine(Guncelle());
}

Routine EnterCompInput::Guncelle() {
    std::shared_ptr<HttpRequest> request = RegistrationService::SendUpdate(engine());
    // No request means no update and no log line; the panel is already closed by then.
    if (!request) co_return;
    co_await WaitForRequest(*request);
    const HttpResult& result = request->Result();
    LogInfo(AnswerLogLine(result, "Form upload complete! verı guncellendı"));
}

void EnterCompInput::Register(TypeRegistry& types) {
    types.Register<EnterCompInput>("EnterCompInput")
        .Field("CompanyValuePanel", &EnterCompInput::CompanyValuePanel)
        .Field("CompanyName", &EnterCompInput::CompanyName)
        .Field("Drivername", &EnterCompInput::Drivername)
        .Field("Level", &EnterCompInput::Level)
        .Field("TruckNum", &EnterCompInput::TruckNum)
        .Field("Income", &EnterCompInput::Income)
        .Field("CompanyValue", &EnterCompInput::CompanyValue)
        .Op("CloseButton", &EnterCompInput::CloseButton);
}

}  // namespace th
