#include "engine/store/PrefDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace th {

namespace {

// Another copy of the game may hold the file briefly while it commits; wait for it rather than fail.
constexpr int kBusyTimeoutMs = 3000;

// Crash safety: the file runs in write-ahead-log mode with synchronous=FULL. In WAL mode a commit appends
// checksummed frames to "<file>-wal" and the main file is only rewritten by checkpoints, which replay frames
// that are already safe; a process killed at any instant (kill -9) leaves either the old or the new state of
// every transaction, and the next open ignores a torn tail of the log. FULL makes each commit fsync the log,
// so a commit that returned also survives a power cut, not only a crash of the game. The fsync costs a few
// milliseconds, but commits run on PrefStore's writer thread, never inside a frame. Together with the
// writer's commit cadence this bounds what a crash can lose to the changes of well under a second.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// Failures that mean the file itself is not a store we can read, as opposed to a passing condition
// (locked by another process, out of memory, disk full, an I/O error of the device) that says nothing
// about the file: only the former justify setting the file aside.
bool IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_CANTOPEN:
        case SQLITE_ERROR:  // a file with a prefs table of another shape, or a schema SQLite cannot parse
            return true;
        default:
            return false;
    }
}

// SQLite says "cannot open" both for a file nobody can read (a folder in its place, no read permission) and
// for passing trouble (no file descriptors left); only the first is the file's fault.
bool Readable(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return errno != EACCES && errno != EPERM;
    ::close(descriptor);
    return true;
}

bool Taken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

// The files SQLite keeps beside the database; they belong to it and travel with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

const char* ColumnTypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "integer";
        case SQLITE_FLOAT:
            return "floating-point";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "binary";
        default:
            return "null";
    }
}

}  // namespace

PrefDatabase::PrefDatabase(Log& log) : log_(log) {}

PrefDatabase::~PrefDatabase() {
    Close();
}

void PrefDatabase::Close() {
    if (upsert_ != nullptr) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::filesystem::path PrefDatabase::DamagedName(const std::filesystem::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path base = WithSuffix(file, (std::string(".damaged-") + stamp).c_str());
    std::filesystem::path candidate = base;
    for (int n = 2; Taken(candidate) || Taken(WithSuffix(candidate, "-wal")); ++n)
        candidate = WithSuffix(base, ("-" + std::to_string(n)).c_str());
    return candidate;
}

bool PrefDatabase::Open(const std::filesystem::path& file, PrefMap& values) {
    const std::string name = file.empty() ? std::string("(in memory)") : file.string();
    std::string reason;
    PrefMap loaded;
    OpenResult result = TryOpen(file, loaded, reason);
    if (result == OpenResult::Ok) {
        values = std::move(loaded);
        return true;
    }
    if (result == OpenResult::Unusable) {
        log_.Error(
            "PrefStore: cannot use the preferences file '" + name + "' (" + reason +
            "); keeping preferences in memory only, nothing is saved this session and the file is left "
            "as it is");
        return false;
    }

    const std::filesystem::path aside = DamagedName(file);
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        log_.Error("PrefStore: the preferences file '" + name + "' is damaged or unreadable (" + reason +
                   ") and could not be moved aside as '" + aside.string() + "' (" + error.message() +
                   "); keeping preferences in memory only, nothing is saved this session");
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::filesystem::path companion = WithSuffix(file, suffix);
        if (!Taken(companion)) continue;
        std::filesystem::rename(companion, WithSuffix(aside, suffix), error);
        if (error) {
            // A write-ahead log left beside a fresh file would be replayed into it: do not create one.
            log_.Error("PrefStore: the preferences file '" + name + "' is damaged or unreadable (" + reason +
                       "); moved it aside as '" + aside.string() + "' but could not move '" +
                       companion.string() + "' (" + error.message() +
                       "); keeping preferences in memory only, nothing is saved this session");
            return false;
        }
    }
    log_.Error("PrefStore: the preferences file '" + name + "' is damaged or unreadable (" + reason +
               "); moved it aside as '" + aside.string() + "' and started with fresh preferences");

    loaded.clear();
    result = TryOpen(file, loaded, reason);
    if (result != OpenResult::Ok) {
        log_.Error("PrefStore: cannot create a fresh preferences file '" + name + "' (" + reason +
                   "); keeping preferences in memory only, nothing is saved this session");
        return false;
    }
    values = std::move(loaded);
    return true;
}

PrefDatabase::OpenResult PrefDatabase::TryOpen(const std::filesystem::path& file, PrefMap& values,
                                               std::string& reason) {
    const bool inMemory = file.empty();
    std::error_code error;
    const bool existed = !inMemory && Taken(file);
    if (!inMemory && !file.parent_path().empty())
        std::filesystem::create_directories(file.parent_path(), error);

    const int openCode = sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &db_,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, bool damaged) {
        reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        // Keep a damaged file's write-ahead log exactly as found: it goes aside with the file.
        if (damaged && db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        return damaged ? OpenResult::Damaged : OpenResult::Unusable;
    };
    if (openCode != SQLITE_OK)
        return fail(openCode, existed && IsDamage(openCode) &&
                                  ((openCode & 0xff) != SQLITE_CANTOPEN || !Readable(file)));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // Reads every page: random bytes, a truncated file or a torn page all show up here, before any write.
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (code != SQLITE_OK) return fail(code, existed && IsDamage(code));
    std::string problems;
    int problemCount = 0;
    while ((code = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        const std::string line = text != nullptr ? text : "";
        if (line == "ok") continue;
        if (++problemCount <= 3) problems += (problems.empty() ? "" : "; ") + line;
    }
    sqlite3_finalize(check);
    if (code != SQLITE_DONE) return fail(code, existed && IsDamage(code));
    if (problemCount > 0) {
        fail(SQLITE_CORRUPT, true);
        reason = "consistency check: " + problems + (problemCount > 3 ? "; ..." : "");
        return OpenResult::Damaged;
    }

    // Everything up to here only read the file. Read the values and check that our statements fit the table
    // before changing anything (the journal mode is written into the file's header), so a file set aside is
    // exactly the file we found.
    sqlite3_stmt* probe = nullptr;
    code = sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1,
                              &probe, nullptr);
    if (code != SQLITE_OK) return fail(code, existed && IsDamage(code));
    code = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (code != SQLITE_ROW && code != SQLITE_DONE) return fail(code, existed && IsDamage(code));
    if (code == SQLITE_DONE) {
        // A database without our table but with tables of its own belongs to another program (a path
        // mix-up, a file copied over ours): adopting it would add our table next to its data. It goes
        // aside like a damaged file; an empty database is ours to set up.
        std::string foreign;
        code = ForeignTables(foreign);
        if (code != SQLITE_DONE) return fail(code, existed && IsDamage(code));
        if (!foreign.empty()) {
            fail(SQLITE_ERROR, true);
            reason = "a SQLite database of another program: no prefs table, but " + foreign;
            return OpenResult::Damaged;
        }
    }
    if (code == SQLITE_ROW) {
        code = ReadAll(file, values);
        if (code != SQLITE_DONE) return fail(code, existed && IsDamage(code));
        code = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        if (code != SQLITE_OK) return fail(code, existed && IsDamage(code));
    }

    sqlite3_stmt* mode = nullptr;
    code = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (code != SQLITE_OK) return fail(code, false);
    code = sqlite3_step(mode);
    const auto* modeText =
        code == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : nullptr;
    const std::string journal = modeText != nullptr ? modeText : "";
    sqlite3_finalize(mode);
    if (code != SQLITE_ROW) return fail(code, false);
    if (!inMemory && journal != "wal")
        log_.Warning("PrefStore: the preferences file '" + file.string() +
                     "' cannot use a write-ahead log here (journal mode " + journal +
                     "); saving stays crash-safe but each save takes longer");

    code = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK && upsert_ == nullptr)
        code = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (code != SQLITE_OK) return fail(code, false);
    return OpenResult::Ok;
}

int PrefDatabase::ForeignTables(std::string& found) {
    sqlite3_stmt* list = nullptr;
    int code =
        sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_schema ORDER BY rowid", -1, &list, nullptr);
    if (code != SQLITE_OK) return code;
    int count = 0;
    std::string names;
    while ((code = sqlite3_step(list)) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
        if (++count > 3) continue;
        // The names are the other program's, so they are quoted as outside text.
        names += (names.empty() ? "" : ", ") + std::string(type != nullptr ? type : "?") + " '" +
                 OutsideText(name != nullptr ? name : "", 64) + "'";
    }
    sqlite3_finalize(list);
    if (code != SQLITE_DONE) return code;
    if (count > 0) found = names + (count > 3 ? " and " + std::to_string(count - 3) + " more" : "");
    return SQLITE_DONE;
}

int PrefDatabase::ReadAll(const std::filesystem::path& file, PrefMap& values) {
    const std::string where = "PrefStore: the preferences file '" + file.string() + "'";
    sqlite3_stmt* select = nullptr;
    int code = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
    if (code != SQLITE_OK) return code;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        // Entries we cannot use are reported and skipped but stay in the file: nothing saved is thrown away.
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT) {
            log_.Warning(where + " has an entry whose key is " +
                         ColumnTypeName(sqlite3_column_type(select, 0)) +
                         ", not text; ignoring it (it stays in the file)");
            continue;
        }
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const int type = sqlite3_column_type(select, 1);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_column_int64(select, 1);
            if (number < std::numeric_limits<int32_t>::min() ||
                number > std::numeric_limits<int32_t>::max()) {
                log_.Warning(where + ": key '" + key + "' holds " + std::to_string(number) +
                             ", outside the 32-bit range; ignoring it (it stays in the file)");
                continue;
            }
            values[std::move(key)] = PrefValue{true, static_cast<int32_t>(number), {}};
        } else if (type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            std::string value(text, static_cast<size_t>(sqlite3_column_bytes(select, 1)));
            values[std::move(key)] = PrefValue{false, 0, std::move(value)};
        } else {
            log_.Warning(where + ": key '" + key + "' holds a " + ColumnTypeName(type) +
                         " value, neither an integer nor a string; ignoring it (it stays in the file)");
        }
    }
    sqlite3_finalize(select);
    return code;
}

bool PrefDatabase::Write(const PrefMap& batch, std::string& error) {
    if (db_ == nullptr || upsert_ == nullptr) {
        error = "no preferences file is open";
        return false;
    }
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    int code = SQLITE_OK;
    for (const auto& [key, value] : batch) {
        sqlite3_reset(upsert_);
        // Keys and values only ever reach SQLite as bound parameters. std::string::data() is never null, so
        // an empty string is stored as '' rather than NULL.
        code = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (code == SQLITE_OK)
            code = value.isInt ? sqlite3_bind_int(upsert_, 2, value.intValue)
                               : sqlite3_bind_text64(upsert_, 2, value.stringValue.data(),
                                                     value.stringValue.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (code == SQLITE_OK) code = sqlite3_step(upsert_);
        if (code != SQLITE_DONE) break;
        code = SQLITE_OK;
    }
    if (code != SQLITE_OK) error = sqlite3_errmsg(db_);
    // The bound texts belong to `batch`; unbind them before the caller lets it go.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (code == SQLITE_OK && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        code = SQLITE_ERROR;
    }
    if (code != SQLITE_OK) {
        if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

}  // namespace th
