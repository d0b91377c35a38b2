#pragma once
// GET /Quillmar/UserRegister.php: the game's sign-ups ("zelpo=kayıtol") and progress updates
// ("zelpo=guncelle"). Each accepted request becomes one row of the table "registrations":
//
//   id, time (UTC, ISO 8601 with milliseconds), kind ("sign-up" or "update"), driverName, compnayName
//   (NULL for updates), GuncellevelNum, GunceltruckNum
//
// The query is read as PHP reads it (FormData). The game puts a "+" before the driver name, which a
// form decoder reads as one leading space; that one space is the wire format's, not the player's, and is
// not stored. Names must be UTF-8 of at most kMaxNameBytes without control characters; the two figures
// whole numbers within what the game can send (a saved 32-bit value + 1). Anything else is answered 400
// with the reason, and nothing is stored.
//
// The answer is a short text that the game logs right after "Form upload complete!".

#include <httplib.h>

#include <cstddef>

namespace th::server {

class ServerCore;

class RegistrationEndpoint {
public:
    static constexpr const char* kPath = "/Quillmar/UserRegister.php";
    static constexpr size_t kMaxNameBytes = 256;

    // Makes the table when missing and adds the route.
    explicit RegistrationEndpoint(ServerCore& core);

private:
    void Handle(const httplib::Request& req, httplib::Response& res);

    ServerCore& core_;
};

}  // namespace th::server
