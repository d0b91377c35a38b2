// The saved state as the game opens it at start: the input is the data folder's prefs.sqlite, found
// there alone (no write-ahead log or index beside it). The store opens it, the game reads its keys and
// changes one, and the store is closed as at quitting. Whatever the bytes, nothing may escape, and:
//   - a file is set aside only when it is damaged: one that SQLite reads whole, with nothing but our
//     table (or nothing at all) in it, is kept, with every value it holds;
//   - a file that is set aside is kept byte for byte under its new name, and a fresh file takes its place;
//   - a kept file holds, after the store closed, what it held before and the changed key.
// "Damaged" is judged here on a copy of the input, independently of the store, with the same rules the
// store states (a consistency check, whole pages, our table's shape, no other program's tables).

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// What a healthy file holds: every entry the store can use, by key (the same rules: a text key, a 32-bit
// integer or a string).
using Values = std::map<std::string, std::string>;

std::string Describe(bool isInt, int64_t number, const std::string& text) {
    return isInt ? "int " + std::to_string(number) : "text " + text;
}

// One SQLite statement, closed at the end of the scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return code_ == SQLITE_OK && stmt_ != nullptr; }
    int Step() { return code_ = sqlite3_step(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

class Connection {
public:
    explicit Connection(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Reads the prefs table of an open database: nullopt when it cannot be read to the end.
std::optional<Values> ReadPrefs(sqlite3* db) {
    Statement select(db, "SELECT key, value FROM prefs");
    if (!select.ok()) return std::nullopt;
    Values values;
    int code;
    while ((code = select.Step()) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) continue;
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        const int type = sqlite3_column_type(row, 1);
        if (type == SQLITE_INTEGER) {
            const int64_t number = sqlite3_column_int64(row, 1);
            if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
                continue;
            values[key] = Describe(true, number, "");
        } else if (type == SQLITE_TEXT) {
            values[key] = Describe(false, 0,
                                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)),
                                               static_cast<size_t>(sqlite3_column_bytes(row, 1))));
        }
    }
    if (code != SQLITE_DONE) return std::nullopt;
    return values;
}

struct Health {
    Values values;
    // A change can be written: not so for a file of a later SQLite's format, which SQLite only reads.
    bool writable = true;
};

// What `file` holds when it is healthy by the store's rules, nullopt when it is damaged or another
// program's. Works on the file given, which is a copy, and writes to it.
std::optional<Health> Healthy(const fs::path& file, size_t size) {
    if (size == 0) return Health{};  // an empty file is a new database
    Connection connection(file);
    sqlite3* db = connection.get();
    if (db == nullptr) return std::nullopt;
    {
        Statement check(db, "PRAGMA integrity_check");
        if (!check.ok()) return std::nullopt;
        int code;
        while ((code = check.Step()) == SQLITE_ROW) {
            const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            if (line == nullptr || std::strcmp(line, "ok") != 0) return std::nullopt;
        }
        if (code != SQLITE_DONE) return std::nullopt;
    }
    {
        Statement page(db, "PRAGMA page_size");
        if (!page.ok() || page.Step() != SQLITE_ROW) return std::nullopt;
        const int64_t bytes = sqlite3_column_int64(page.get(), 0);
        if (bytes <= 0 || size % static_cast<size_t>(bytes) != 0) return std::nullopt;
    }
    bool hasPrefs = false;
    int objects = 0;
    {
        Statement schema(db, "SELECT type, name FROM sqlite_schema");
        if (!schema.ok()) return std::nullopt;
        int code;
        while ((code = schema.Step()) == SQLITE_ROW) {
            ++objects;
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 0));
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1));
            if (type != nullptr && name != nullptr && std::strcmp(type, "table") == 0 &&
                std::strcmp(name, "prefs") == 0)
                hasPrefs = true;
        }
        if (code != SQLITE_DONE) return std::nullopt;
    }
    Health health;
    if (hasPrefs) {
        std::optional<Values> values = ReadPrefs(db);
        if (!values) return std::nullopt;
        health.values = std::move(*values);
        Statement upsert(db,
                         "INSERT INTO prefs (key, value) VALUES ('FuzzProbe', 1) ON CONFLICT (key) DO UPDATE "
                         "SET value = excluded.value");
        if (!upsert.ok()) return std::nullopt;
        health.writable = upsert.Step() == SQLITE_DONE;
    } else if (objects > 0) {
        return std::nullopt;
    } else {
        health.writable = sqlite3_exec(db, "CREATE TABLE probe (x)", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    return health;
}

std::vector<uint8_t> ReadAllBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void Broken(const std::string& what) {
    th::fuzz::Broken("store", what);
}

constexpr const char* kChangedKey = "FuzzChanged";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static th::Log log(/*echo=*/false);
    const fs::path folder = th::fuzz::ScratchDir() / "data";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::remove_all(th::fuzz::ScratchDir() / "check", error);
    const fs::path file = th::fuzz::WriteScratchFile("data/prefs.sqlite", data, size);
    const std::optional<Health> healthy =
        Healthy(th::fuzz::WriteScratchFile("check/prefs.sqlite", data, size), size);
    if (!healthy) th::fuzz::Refused("damaged");

    std::vector<th::PrefStore::Entry> loaded;
    {
        th::PrefStore store(file, log);
        loaded = store.Snapshot();
        for (const auto& entry : loaded) {
            (void)store.GetInt(entry.key);
            (void)store.GetString(entry.key);
        }
        if (const int32_t count = store.GetInt(kChangedKey); count < std::numeric_limits<int32_t>::max())
            store.SetInt(kChangedKey, count + 1);
    }  // quits as the game does: the last commit, within the quit budget
    log.TakeCaptured();

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string();
            name.starts_with("prefs.sqlite.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm") &&
            !name.ends_with("-journal"))
            aside.push_back(entry.path());

    if (healthy) {
        if (!aside.empty()) Broken("a healthy file was set aside as " + aside.front().string());
        Values seen;
        for (const auto& entry : loaded)
            seen[entry.key] = Describe(entry.isInt, entry.intValue, entry.stringValue);
        if (seen != healthy->values) Broken("the store loaded other values than the file holds");
        if (!healthy->writable) return 0;
        // What it held, and the change, are in the file now (read with its write-ahead log).
        Connection after(file);
        if (after.get() == nullptr) Broken("the kept file cannot be opened after the store closed");
        std::optional<Values> now = ReadPrefs(after.get());
        if (!now) Broken("the kept file's values cannot be read after the store closed");
        Values expected = healthy->values;
        const auto was = expected.find(kChangedKey);
        const int64_t before = was != expected.end() && was->second.rfind("int ", 0) == 0
                                   ? std::stoll(was->second.substr(4))
                                   : 0;
        if (before < std::numeric_limits<int32_t>::max()) {
            expected[kChangedKey] = Describe(true, before + 1, "");
            if (*now != expected) Broken("the kept file lost values or the change when the store closed");
        }
        return 0;
    }
    // Damaged: moved aside whole (when it could be moved), and a fresh file stands in its place.
    if (aside.size() > 1) Broken("one damaged file was set aside more than once");
    if (aside.size() == 1 && ReadAllBytes(aside.front()) != std::vector<uint8_t>(data, data + size))
        Broken("the damaged file set aside differs from the file found");
    return 0;
}
