/*
 * Takes the two typed names through validation, saving, a background report and the change of
 * panels. CreateButton drives the sequence: it stores the names, starts the KayıtOl routine and
 * calls cagır without waiting for the server. A slow or failed request therefore does not hold the
 * player on the sign-up panel.
 */
#include "game/online/CmpnyDrvr.h"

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

// The value "isCompCreated" takes once the sign-up is done.
constexpr int32_t kCompanyCreated = 2;

void Show(const Ref<Entity>& e, bool shown) {
    if (Entity* p = e.Get()) p->SetActive(shown);
}

// A missing label counts as not enabled, so an unassigned placeholder does not block the sign-up.
bool Enabled(const Ref<Text>& label) {
    Text* t = label.Get();
    return t && t->enabled();
}

std::string TextOf(const Ref<Text>& label) {
    Text* t = label.Get();
    return t ? t->text : std::string();
}

}  // namespace

void CmpnyDrvr::CreateButton() {
    if (Enabled(companyPlaceHolder) || Enabled(driverPlaceHolder)) {
        Show(TakeInput, true);
        return;
    }
    PrefStore& prefs = PrefStore::Of(engine());
    std::string company = TextOf(companyName);
    LogInfo(OutsideText(company));
    // Both names have to be in the store before KayıtOl starts, because the request is built from
    // the saved values.
    prefs.SetString(keys::kCompanyName, company);
    std::string driver = TextOf(driverName);
    LogInfo(OutsideText(driver));
    prefs.SetString(keys::kDriverName, driver);
    StartRoutine(KayıtOl());
    cagır();
}

void CmpnyDrvr::TakeInputClose() {
    Show(TakeInput, false);
}

void CmpnyDrvr::cagır() {
    PrefStore& prefs = PrefStore::Of(engine());
    int32_t gift = prefs.GetInt(keys::kIsGiftGiven);
    Show(CompanyPanel, false);
    // A non-zero gift flag goes straight to the main panel, so signing up again does not offer the
    // gift, which would reset the balance.
    if (gift != 0) {
        Show(EnteringPanel, true);
        Show(ParaPanel, true);
    } else {
        Show(CompanyGiftPanel, true);
    }
    // Loading reads this flag: any non-zero value stops it from opening the sign-up again, even if
    // the gift is still untaken.
    prefs.SetInt(keys::kIsCompCreated, kCompanyCreated);
}

Routine CmpnyDrvr::KayıtOl() {
    std::shared_ptr<HttpRequest> request = RegistrationService::SendSignUp(engine());
    // Without a request there is nothing to wait for or log, so the routine ends quietly.
    if (!request) co_return;
    // The shared pointer lives in the coroutine's frame, which keeps the request alive across the
    // wait and while its result is read.
    co_await WaitForRequest(*request);
    const HttpResult& result = request->Result();
    LogInfo(AnswerLogLine(result, "Form upload complete!"));
}

void CmpnyDrvr::Register(TypeRegistry& types) {
    types.Register<CmpnyDrvr>("CmpnyDrvr")
        .Field("EnteringPanel", &CmpnyDrvr::EnteringPanel)
        .Field("CompanyPanel", &CmpnyDrvr::CompanyPanel)
        .Field("CompanyGiftPanel", &CmpnyDrvr::CompanyGiftPanel)
        .Field("ParaPanel", &CmpnyDrvr::ParaPanel)
        .Field("driverName", &CmpnyDrvr::driverName)
        .Field("companyName", &CmpnyDrvr::companyName)
        .Field("driverPlaceHolder", &CmpnyDrvr::driverPlaceHolder)
        .Field("companyPlaceHolder", &CmpnyDrvr::companyPlaceHolder)
        .Field("TakeInput", &CmpnyDrvr::TakeInput)
        .Op("CreateButton", &CmpnyDrvr::CreateButton)
        .Op("TakeInputClose", &CmpnyDrvr::TakeInputClose)
        .Op("cagır", &CmpnyDrvr::cagır);
}

}  // namespace th
