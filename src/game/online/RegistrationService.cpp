/*
 * Turns the saved driver name, company name, mission index and truck number into query addresses
 * and sends them as GET requests. Both public senders go through Send and differ only in the log
 * label and the address function they hand it. Send checks the base address and then the HTTP
 * client, and calls the address function last, so the saved values are read only for a request
 * that can go out. The caller gets the request object back at once and follows its outcome there.
 */
#include "game/online/RegistrationService.h"

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Settings.h"
#include "engine/net/Url.h"
#include "engine/store/PrefStore.h"
#include "game/state/Keys.h"
#include "game/state/SettingKeys.h"

namespace th {

namespace {

constexpr const char* kScript = "/Quillmar/UserRegister.php";

// A saved figure plus one, as the service counts levels and trucks from 1; computed wide so that a
// figure at the top of the integer range cannot overflow.
std::string PlusOne(int32_t saved) {
    // A saved 0 goes out as "1", and 2147483647 as "2147483648".
    return UrlEncode(std::to_string(static_cast<int64_t>(saved) + 1));
}

}  // namespace

std::string RegistrationService::SignUpAddress(const std::string& base, const PrefStore& prefs) {
    return base + kScript + "?zelpo=kayıtol&driverName=+" + UrlEncode(prefs.GetString(keys::kDriverName)) +
           "&compnayName=" + UrlEncode(prefs.GetString(keys::kCompanyName)) +
           "&GuncellevelNum=" + PlusOne(prefs.GetInt(keys::kMissionIndexNum)) +
           "&GunceltruckNum=" + PlusOne(prefs.GetInt(keys::kOwnTruckNum));
}

std::string RegistrationService::UpdateAddress(const std::string& base, const PrefStore& prefs) {
    // Same figures as the sign-up but without the company name; the zelpo value tells the two
    // reports apart, as they share one script.
    return base + kScript + "?zelpo=guncelle&driverName=+" + UrlEncode(prefs.GetString(keys::kDriverName)) +
           "&GuncellevelNum=" + PlusOne(prefs.GetInt(keys::kMissionIndexNum)) +
           "&GunceltruckNum=" + PlusOne(prefs.GetInt(keys::kOwnTruckNum));
}

std::shared_ptr<HttpRequest> RegistrationService::SendSignUp(Engine& engine) {
    return Send(engine, "sign-up", &SignUpAddress);
}

std::shared_ptr<HttpRequest> RegistrationService::SendUpdate(Engine& engine) {
    return Send(engine, "progress update", &UpdateAddress);
}

std::shared_ptr<HttpRequest> RegistrationService::Send(Engine& engine, const char* what,
                                                       std::string (*address)(const std::string&,
                                                                              const PrefStore&)) {
    const Settings* given = engine.systems().Find<Settings>();
    // An absent Settings system counts as an empty address, so both cases end in the warning
    // below.
    std::string base = given ? given->Get(settings::kRegistrationBaseUrl) : std::string();
    if (base.empty()) {
        engine.log().Warning(std::string("Registration ") + what + " not sent: no " +
                             settings::kRegistrationBaseUrl + " in settings.json");
        return nullptr;
    }
    HttpClient* http = engine.systems().Find<HttpClient>();
    if (!http) {
        engine.log().Warning(std::string("Registration ") + what + " not sent: no HTTP client");
        return nullptr;
    }
    return http->Get(address(base, PrefStore::Of(engine)));
}

}  // namespace th
