/*
 * Stores one row per accepted game request. Handle parses the raw query, then checks the kind, the
 * driver name, the company name and the two figures in that order; the first problem answers 400
 * and returns, so the single Insert at the end is reached only with values that passed. The
 * constructor makes the table before it adds the route, so a request cannot meet a missing table.
 * Handle keeps nothing between requests, and the database does the locking for workers that insert
 * at once.
 */
#include "server/RegistrationEndpoint.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "server/FormData.h"
#include "server/ServerCore.h"

namespace th::server {

namespace {

// The fixed texts of the game's requests ("kayıtol" with a dotless i, as UTF-8).
constexpr std::string_view kSignUp = "kay\xC4\xB1tol";
constexpr std::string_view kUpdate = "guncelle";

// The game sends a saved 32-bit figure plus one, worked out without overflow.
constexpr int64_t kLowestFigure = INT32_MIN + int64_t{1};
// The range is thus -2147483647 to 2147483648. The upper end does not fit a signed 32-bit integer,
// so figures stay int64_t all the way to the database.
constexpr int64_t kHighestFigure = INT32_MAX + int64_t{1};

// Why a name cannot be stored, or nullopt when it can.
std::optional<std::string> NameProblem(std::string_view key, const std::string& value) {
    // Counted in bytes, not letters: 128 dotless i's at two bytes each fill the 256.
    if (value.size() > RegistrationEndpoint::kMaxNameBytes)
        return std::string(key) + " is longer than " + std::to_string(RegistrationEndpoint::kMaxNameBytes) +
               " bytes";
    if (!IsUtf8(value)) return std::string(key) + " is not UTF-8 text";
    // unsigned char matters: where char is signed, the bytes of non-ASCII letters would be
    // negative, fall below 0x20 and be refused.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F) return std::string(key) + " holds control characters";
    return std::nullopt;
}

std::optional<int64_t> Figure(const std::string& text) {
    int64_t value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: from_chars stops at the "a" of "12a", and it takes no
    // leading space or "+". A number beyond 64 bits comes back as an error, not wrapped.
    if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    if (value < kLowestFigure || value > kHighestFigure) return std::nullopt;
    return value;
}

}  // namespace

RegistrationEndpoint::RegistrationEndpoint(ServerCore& core) : core_(core) {
    core_.database().Exec(
        "CREATE TABLE IF NOT EXISTS registrations ("
        " id INTEGER PRIMARY KEY,"
        " time TEXT NOT NULL,"
        " kind TEXT NOT NULL,"
        " driverName TEXT NOT NULL,"
        " compnayName TEXT,"
        " GuncellevelNum INTEGER NOT NULL,"
        " GunceltruckNum INTEGER NOT NULL)");
    core_.Get(kPath, [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

void RegistrationEndpoint::Handle(const httplib::Request& req, httplib::Response& res) {
    size_t question = req.target.find('?');
    std::string_view query = question == std::string::npos
                                 ? std::string_view()
                                 : std::string_view(req.target).substr(question + 1);
    std::string error;
    std::optional<FormData> form = FormData::Parse(query, error);
    if (!form) return ServerCore::Reject(res, 400, "query has " + error);

    const std::string* zelpo = form->Find("zelpo");
    if (!zelpo) return ServerCore::Reject(res, 400, "missing field \"zelpo\"");
    bool signUp = *zelpo == kSignUp;
    if (!signUp && *zelpo != kUpdate)
        return ServerCore::Reject(res, 400, "field \"zelpo\" must be \"kayıtol\" or \"guncelle\"");

    const std::string* driver = form->Find("driverName");
    if (!driver) return ServerCore::Reject(res, 400, "missing field \"driverName\"");
    std::string driverName = *driver;
    // Done before the check, so the wire's space does not count towards the limit. Only one goes:
    // two spaces and "Ann" are stored as one space and "Ann". A name left empty passes.
    if (!driverName.empty() && driverName.front() == ' ') driverName.erase(0, 1);
    if (auto problem = NameProblem("driverName", driverName)) return ServerCore::Reject(res, 400, *problem);

    // Stays NULL only when an update leaves the field out; an update that sends it has it checked
    // and stored like a sign-up's.
    DbValue companyName = nullptr;
    if (const std::string* company = form->Find("compnayName")) {
        if (auto problem = NameProblem("compnayName", *company))
            return ServerCore::Reject(res, 400, *problem);
        companyName = *company;
    } else if (signUp) {
        return ServerCore::Reject(res, 400, "missing field \"compnayName\"");
    }

    int64_t figures[2];
    const char* figureKeys[2] = {"GuncellevelNum", "GunceltruckNum"};
    for (int i = 0; i < 2; ++i) {
        const std::string* text = form->Find(figureKeys[i]);
        if (!text)
            return ServerCore::Reject(res, 400, std::string("missing field \"") + figureKeys[i] + "\"");
        std::optional<int64_t> figure = Figure(*text);
        if (!figure)
            return ServerCore::Reject(res, 400,
                                      std::string("field \"") + figureKeys[i] +
                                          "\" must be a whole number from " + std::to_string(kLowestFigure) +
                                          " to " + std::to_string(kHighestFigure));
        figures[i] = *figure;
    }

    const char* kind = signUp ? "sign-up" : "update";
    // The values must follow the column order in the SQL text. The returned row id is the "id"
    // column, as that is the table's INTEGER PRIMARY KEY.
    int64_t id = core_.database().Insert(
        "INSERT INTO registrations (time, kind, driverName, compnayName, GuncellevelNum, GunceltruckNum)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {ServerCore::UtcNow(), std::string(kind), driverName, companyName, figures[0], figures[1]});
    ServerCore::Answer(res, std::string(" ") + kind + " recorded as #" + std::to_string(id));
}

}  // namespace th::server
