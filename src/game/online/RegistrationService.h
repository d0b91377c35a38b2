#pragma once
// The two reports to the game's registration web service, both HTTP GETs to one script: the sign-up
// (CmpnyDrvr) and the progress update (EnterCompInput). The query is built by concatenation in a fixed
// key order; every inserted value goes through UrlEncode, so names with "&", "=", "+", "#", spaces or
// Turkish letters reach the service whole, and the HTTP client sends the address encoded as a URI (the
// "ı" of the fixed text as UTF-8 %XX). The "+" right after "driverName=" is fixed text: the service's
// form decoder reads the driver name with one leading space.
//
// The base address (scheme and host, no trailing slash) is the setting "registrationBaseUrl". With
// none, a report is not sent and the log says so. Addresses are never logged: they carry the names.

#include <memory>
#include <string>

namespace th {

class Engine;
class HttpRequest;
class PrefStore;

class RegistrationService {
public:
    // The full addresses, from the saved names and figures.
    static std::string SignUpAddress(const std::string& base, const PrefStore& prefs);
    static std::string UpdateAddress(const std::string& base, const PrefStore& prefs);

    // Sends a report; nullptr (with a log line saying why) when it cannot be sent.
    static std::shared_ptr<HttpRequest> SendSignUp(Engine& engine);
    static std::shared_ptr<HttpRequest> SendUpdate(Engine& engine);

private:
    static std::shared_ptr<HttpRequest> Send(Engine& engine, const char* what,
                                             std::string (*address)(const std::string&, const PrefStore&));
};

}  // namespace th
