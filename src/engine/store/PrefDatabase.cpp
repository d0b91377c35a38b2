#include "engine/store/PrefDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace th {

namespace {

// Another program may hold the file's write lock (a backup, an SQLite browser). Opening waits only briefly,
// since it runs on the main thread at start; a write runs on PrefStore's writer thread and may wait longer
// before it reports that saving does not get through.
constexpr std::chrono::milliseconds kOpenBusyLimit{200};
constexpr std::chrono::milliseconds kWriteBusyLimit{1000};
constexpr std::chrono::milliseconds kBusyPoll{5};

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

// Codes by which SQLite says that the bytes of the file are not a database it can read. Everything else
// (locked, read-only, cannot open, out of memory, disk full, an I/O error of the device) is a condition of
// the moment or of the place, which says nothing against the file.
bool IsDamageCode(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

bool Taken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// Something that is not a file (a folder, a pipe) stands where the database should be: SQLite cannot
// open it, and nothing of ours is in it.
bool NotAFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::regular;
}

std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

// The files SQLite keeps beside the database; they belong to it and travel with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// "file:" URI of `path` for sqlite3_open_v2, every byte but the plain ones escaped, so that "?", "#" and
// "%" in a folder name stay part of the path.
std::string FileUri(const std::filesystem::path& path, const char* query) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0x0F];
        }
    }
    return uri + query;
}

// Whether this process may write `path` (access() sees read-only mounts and immutable files, which the
// permission bits do not show, and is right for root too). Empty when it may, else the system's words.
std::string WriteProblem(const std::filesystem::path& path, int mode = W_OK) {
    if (::access(path.c_str(), mode) == 0) return "";
    return std::strerror(errno);
}

// A write-ahead log or index beside `file` that this process cannot open for writing (a folder in its
// place, another user's file): SQLite then reads, at best, and every commit fails.
bool SideFileProblem(const std::filesystem::path& file, std::string& reason) {
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path side = WithSuffix(file, suffix);
        if (!Taken(side)) continue;
        std::string why = NotAFile(side) ? std::string("it is not a file") : WriteProblem(side, R_OK | W_OK);
        if (why.empty()) continue;
        reason = "'" + side.string() + "' beside it cannot be opened (" + why + ")";
        return true;
    }
    return false;
}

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

PrefDatabase::PrefDatabase(Log& log) : log_(log), giveUpAt_(std::numeric_limits<int64_t>::max()) {}

PrefDatabase::~PrefDatabase() {
    Close();
}

void PrefDatabase::Close() {
    if (upsert_ != nullptr) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void PrefDatabase::GiveUpLockWaitsAt(std::chrono::steady_clock::time_point when) {
    giveUpAt_.store(when.time_since_epoch().count());
}

int PrefDatabase::OnBusy(void* self, int count) {
    auto* database = static_cast<PrefDatabase*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) database->busySince_ = now;
    if (now - database->busySince_ >= database->busyLimit_ ||
        now.time_since_epoch().count() >= database->giveUpAt_.load())
        return 0;
    std::this_thread::sleep_for(kBusyPoll);
    return 1;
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

void PrefDatabase::Diagnose(int code, StoreFault& fault, std::string& reason) const {
    const std::string said = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    const int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
    if ((code & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT) {
        fault = StoreFault::DiskFull;
        reason = "no space is left on the device (" + said + ")";
        return;
    }
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) {
        fault = StoreFault::Locked;
        reason = "another program holds the file locked (" + said + ")";
        return;
    }
    if (file_.empty()) {
        fault = StoreFault::Failed;
        reason = said;
        return;
    }
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        fault = StoreFault::Failed;
        reason = "the folder '" + folder.string() + "' cannot be used (" +
                 (Taken(folder) ? "it is not a folder" : "it does not exist and cannot be made") + ")";
        return;
    }
    if (std::string why = WriteProblem(folder); !why.empty()) {
        fault = StoreFault::ReadOnly;
        reason = "the folder '" + folder.string() + "' cannot be written (" + why + ")";
        return;
    }
    if (Taken(file_))
        if (std::string why = WriteProblem(file_); !why.empty()) {
            fault = StoreFault::ReadOnly;
            reason = "the file cannot be written (" + why + ")";
            return;
        }
    if (SideFileProblem(file_, reason)) {
        fault = StoreFault::SideFile;
        return;
    }
    fault = StoreFault::Failed;
    reason = said;
}

PrefDatabase::Opened PrefDatabase::Open(const std::filesystem::path& file, PrefMap& values) {
    file_ = file;
    busyLimit_ = kOpenBusyLimit;
    const std::string name = file.empty() ? std::string("(in memory)") : file.string();
    PrefMap loaded;
    Attempt first = TryOpen(file, Access::ReadWrite, loaded);
    if (first.result == Result::Loaded) {
        values = std::move(loaded);
        if (!first.writable)
            log_.Error("PrefStore: cannot save preferences to '" + name + "': " + first.reason +
                       "; loaded what it holds and keeping changes in memory, the file is left as it is");
        return {first.writable, first.fault, first.reason};
    }
    if (first.result == Result::Damaged) return SetAside(file, first.reason, values);

    // It cannot be opened for writing, and nothing says it is damaged: read what can be read, write nothing.
    if (!file.empty()) {
        loaded.clear();
        Attempt reading = TryOpen(file, Access::ReadOnly, loaded);
        if (reading.result == Result::Damaged) return SetAside(file, reading.reason, values);
        std::string partly;
        if (reading.result != Result::Loaded) {
            loaded.clear();
            reading = TryOpen(file, Access::MainFileOnly, loaded);
            if (Taken(WithSuffix(file, "-wal")))
                partly =
                    " (only the main file could be read, so changes saved just before the last exit may "
                    "be missing)";
        }
        if (reading.result == Result::Loaded) {
            values = std::move(loaded);
            log_.Error("PrefStore: cannot save preferences to '" + name + "': " + first.reason +
                       "; loaded what it holds" + partly +
                       " and keeping changes in memory, the file is left as it is");
            return {false, first.fault, first.reason};
        }
    }
    log_.Error("PrefStore: cannot use the preferences file '" + name + "': " + first.reason +
               "; keeping preferences in memory only, nothing was loaded and the file is left as it is");
    return {false, first.fault, first.reason};
}

PrefDatabase::Opened PrefDatabase::SetAside(const std::filesystem::path& file, const std::string& reason,
                                            PrefMap& values) {
    const std::string name = file.string();
    const std::filesystem::path aside = DamagedName(file);
    Opened outcome;
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) {
        Diagnose(SQLITE_CANTOPEN, outcome.fault, outcome.reason);
        log_.Error("PrefStore: the preferences file '" + name + "' is damaged (" + reason +
                   ") and could not be moved aside as '" + aside.string() + "' (" + error.message() +
                   "); keeping preferences in memory only, nothing is saved this session");
        return outcome;
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::filesystem::path companion = WithSuffix(file, suffix);
        if (!Taken(companion)) continue;
        std::filesystem::rename(companion, WithSuffix(aside, suffix), error);
        if (error) {
            // A write-ahead log left beside a fresh file would be replayed into it: do not create one.
            Diagnose(SQLITE_CANTOPEN, outcome.fault, outcome.reason);
            log_.Error("PrefStore: the preferences file '" + name + "' is damaged (" + reason +
                       "); moved it aside as '" + aside.string() + "' but could not move '" +
                       companion.string() + "' (" + error.message() +
                       "); keeping preferences in memory only, nothing is saved this session");
            return outcome;
        }
    }
    log_.Error("PrefStore: the preferences file '" + name + "' is damaged (" + reason +
               "); moved it aside as '" + aside.string() + "' and started with fresh preferences");

    PrefMap fresh;
    Attempt attempt = TryOpen(file, Access::ReadWrite, fresh);
    if (attempt.result != Result::Loaded || !attempt.writable) {
        Close();
        log_.Error("PrefStore: cannot create a fresh preferences file '" + name + "' (" + attempt.reason +
                   "); keeping preferences in memory only");
        return {false, attempt.fault == StoreFault::None ? StoreFault::Failed : attempt.fault,
                attempt.reason};
    }
    values = std::move(fresh);
    return {true, StoreFault::None, ""};
}

bool PrefDatabase::Reopen(StoreFault& fault, std::string& reason) {
    Close();
    busyLimit_ = kWriteBusyLimit;
    PrefMap ignored;  // the store's values are its own by now; only the file's state matters here
    Attempt attempt = TryOpen(file_, Access::ReadWrite, ignored);
    if (attempt.result == Result::Loaded && attempt.writable) return true;
    Close();
    fault = attempt.fault == StoreFault::None ? StoreFault::Failed : attempt.fault;
    reason = attempt.result == Result::Damaged
                 ? "it now looks damaged (" + attempt.reason + "); it is set aside at the next start"
                 : attempt.reason;
    return false;
}

PrefDatabase::Attempt PrefDatabase::TryOpen(const std::filesystem::path& file, Access access,
                                            PrefMap& values) {
    Close();
    const bool inMemory = file.empty();
    const bool existed = !inMemory && Taken(file);
    // Damage is only believed where SQLite read the file with its write-ahead log: the main file alone may
    // legitimately need the log (a checkpoint cut short), so what it shows is no proof.
    const bool mayJudge = access != Access::MainFileOnly && existed;
    std::error_code error;
    if (!inMemory && access == Access::ReadWrite && file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);

    Attempt attempt;
    const char* query = access == Access::ReadOnly       ? "?mode=ro"
                        : access == Access::MainFileOnly ? "?immutable=1"
                                                         : "";
    const std::string target = inMemory ? std::string(":memory:") : FileUri(file, query);
    const int flags =
        SQLITE_OPEN_URI |
        (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
    const int openCode = sqlite3_open_v2(target.c_str(), &db_, flags, nullptr);

    // `damaged`: the failure is evidence against the file itself. It is set aside only when that evidence
    // comes from a proper reading of it; otherwise the attempt just failed.
    auto fail = [&](int code, bool damaged) {
        if (damaged && mayJudge) {
            // Keep a damaged file's write-ahead log exactly as found: it goes aside with the file.
            if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            attempt.result = Result::Damaged;
        } else {
            attempt.result = Result::Failed;
        }
        if (damaged) {
            if (attempt.reason.empty())
                attempt.reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
            attempt.fault = StoreFault::Unreadable;
        } else {
            Diagnose(code, attempt.fault, attempt.reason);
        }
        Close();
        return attempt;
    };
    if (openCode != SQLITE_OK) return fail(openCode, IsDamageCode(openCode) || (existed && NotAFile(file)));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &PrefDatabase::OnBusy, this);

    // Reads every page: random bytes, a torn page or a broken b-tree show up here, before any write. The
    // full check, not the quick one: only it sees keys out of order, with which a lookup misses a row
    // that is there and a change writes the key a second time (the file is a few pages, so it is cheap).
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr);
    if (code != SQLITE_OK) return fail(code, IsDamageCode(code) || (existed && NotAFile(file)));
    std::string problems;
    int problemCount = 0;
    while ((code = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        const std::string line = text != nullptr ? text : "";
        if (line == "ok") continue;
        if (++problemCount <= 3) problems += (problems.empty() ? "" : "; ") + line;
    }
    sqlite3_finalize(check);
    if (code != SQLITE_DONE) return fail(code, IsDamageCode(code));
    if (problemCount > 0) {
        attempt.reason = "consistency check: " + problems + (problemCount > 3 ? "; ..." : "");
        return fail(SQLITE_CORRUPT, true);
    }
    // SQLite writes the main file in whole pages and reads a short last page as zeros, so a file cut
    // short by a few bytes passes the check with the end of a value silently replaced by zero bytes.
    if (!inMemory) {
        struct stat info {};
        sqlite3_stmt* pageSize = nullptr;
        code = sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &pageSize, nullptr);
        if (code == SQLITE_OK) code = sqlite3_step(pageSize);
        const sqlite3_int64 page = code == SQLITE_ROW ? sqlite3_column_int64(pageSize, 0) : 0;
        sqlite3_finalize(pageSize);
        if (code != SQLITE_ROW) return fail(code, IsDamageCode(code));
        if (page > 0 && ::stat(file.c_str(), &info) == 0 && info.st_size % page != 0) {
            attempt.reason = "the file is " + std::to_string(info.st_size) +
                             " bytes, not a whole number of its " + std::to_string(page) +
                             "-byte pages: it was cut short";
            return fail(SQLITE_CORRUPT, true);
        }
    }

    // Everything up to here only read the file. Read the values and check that our statements fit the table
    // before changing anything (the journal mode is written into the file's header), so a file set aside is
    // exactly the file we found.
    // SQLite itself says whether it knows a table of ours: a query of the schema's rows by their text would
    // miss one whose stored name or type is a blob of the same bytes, which SQLite reads as its table.
    code = sqlite3_table_column_metadata(db_, "main", "prefs", nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr);
    if (code != SQLITE_OK && code != SQLITE_ERROR) return fail(code, IsDamageCode(code));
    code = code == SQLITE_OK ? SQLITE_ROW : SQLITE_DONE;
    if (code == SQLITE_DONE) {
        // A database without our table but with tables of its own belongs to another program (a path
        // mix-up, a file copied over ours): adopting it would add our table next to its data. It goes
        // aside like a damaged file; an empty database is ours to set up.
        std::string foreign;
        code = ForeignTables(foreign);
        if (code != SQLITE_DONE) return fail(code, IsDamageCode(code));
        if (!foreign.empty()) {
            attempt.reason = "a SQLite database of another program: no prefs table, but " + foreign;
            return fail(SQLITE_NOTADB, true);
        }
    }
    const bool hasTable = code == SQLITE_ROW;
    if (hasTable) {
        // The schema has been read by now, so a plain SQL error here means that our statements do not fit
        // the table: a prefs table of another shape, another program's.
        auto misfit = [&](int failed) {
            if ((failed & 0xff) == SQLITE_ERROR)
                attempt.reason =
                    std::string("its prefs table has another shape (") + sqlite3_errmsg(db_) + ")";
            return fail(failed, IsDamageCode(failed) || (failed & 0xff) == SQLITE_ERROR);
        };
        code = ReadAll(file, values);
        if (code != SQLITE_DONE) return misfit(code);
        code = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        if (code != SQLITE_OK) return misfit(code);
    }
    attempt.result = Result::Loaded;

    auto readOnly = [&](int failedCode) {
        Diagnose(failedCode, attempt.fault, attempt.reason);
        if (attempt.fault == StoreFault::None) attempt.fault = StoreFault::Failed;
        Close();
        return attempt;
    };
    if (access != Access::ReadWrite) return readOnly(SQLITE_READONLY);
    if (sqlite3_db_readonly(db_, "main") == 1) return readOnly(SQLITE_READONLY);

    sqlite3_stmt* mode = nullptr;
    code = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (code != SQLITE_OK) return readOnly(code);
    code = sqlite3_step(mode);
    const auto* modeText =
        code == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : nullptr;
    const std::string journal = modeText != nullptr ? modeText : "";
    sqlite3_finalize(mode);
    if (code != SQLITE_ROW) return readOnly(code);
    if (!inMemory && journal != "wal")
        log_.Warning("PrefStore: the preferences file '" + file.string() +
                     "' cannot use a write-ahead log here (journal mode " + journal +
                     "); saving stays crash-safe but each save takes longer");

    code = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK && !hasTable) code = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK && upsert_ == nullptr)
        code = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (code != SQLITE_OK) return readOnly(code);
    // SQLite reads through a log or index it may only read, and would fail at the first commit: say so now.
    if (!inMemory && SideFileProblem(file, attempt.reason)) {
        attempt.fault = StoreFault::SideFile;
        Close();
        return attempt;
    }
    attempt.writable = true;
    return attempt;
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

bool PrefDatabase::Write(const PrefMap& batch, StoreFault& fault, std::string& error) {
    if (upsert_ == nullptr && !Reopen(fault, error)) return false;
    busyLimit_ = kWriteBusyLimit;
    int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = batch.begin(); code == SQLITE_OK && it != batch.end(); ++it) {
        const auto& [key, value] = *it;
        sqlite3_reset(upsert_);
        // Keys and values only ever reach SQLite as bound parameters. std::string::data() is never null, so
        // an empty string is stored as '' rather than NULL.
        code = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (code == SQLITE_OK)
            code = value.isInt ? sqlite3_bind_int(upsert_, 2, value.intValue)
                               : sqlite3_bind_text64(upsert_, 2, value.stringValue.data(),
                                                     value.stringValue.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (code == SQLITE_OK) code = sqlite3_step(upsert_);
        if (code == SQLITE_DONE) code = SQLITE_OK;
    }
    // The bound texts belong to `batch`; unbind them before the caller lets it go.
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (code == SQLITE_OK) code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return true;

    Diagnose(code, fault, error);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A lock or a full disk pass and the connection stays good; after anything else (the folder turned
    // read-only, the file moved away) the next attempt opens the file afresh.
    if (fault != StoreFault::Locked && fault != StoreFault::DiskFull) Close();
    return false;
}

}  // namespace th
