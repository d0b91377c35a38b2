#pragma once
// The SQLite file behind PrefStore: opening and checking it, setting a damaged one aside, reading every value
// and writing batches of changed values in single transactions. Not thread-safe: PrefStore serialises calls.

#include <filesystem>
#include <string>

#include "engine/store/PrefValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace th {

class Log;

class PrefDatabase {
public:
    // `log` must outlive the database; it is used from PrefStore's writer thread too (Log is thread-safe).
    explicit PrefDatabase(Log& log);
    ~PrefDatabase();
    PrefDatabase(const PrefDatabase&) = delete;
    PrefDatabase& operator=(const PrefDatabase&) = delete;

    // Opens `file` (creating it and its folder when missing) and reads every stored value into `values`.
    // An empty path opens a database that lives in memory only. A file that SQLite cannot read, that fails
    // its consistency check, whose prefs table has another shape, or that lacks our table while holding
    // tables of its own (another program's database) is reported at error level, renamed to
    // "<file>.damaged-<YYYYmmdd-HHMMSS>" (its write-ahead log and index along with it) and replaced by a
    // fresh file. Returns false, after logging why, when no file can be used at all (for example another
    // process holds it locked, or a damaged file could not be renamed): the caller then keeps values in
    // memory only and the file on disk is left exactly as it was.
    bool Open(const std::filesystem::path& file, PrefMap& values);

    // Writes every entry of `batch` in one transaction: afterwards either all of them are in the file or,
    // when false is returned with the reason in `error`, none of them.
    bool Write(const PrefMap& batch, std::string& error);

    // The name a damaged `file` is moved to at the current local time, made unique with "-2", "-3", ... when
    // that name is taken, so an earlier damaged copy is never replaced.
    static std::filesystem::path DamagedName(const std::filesystem::path& file);

private:
    enum class OpenResult { Ok, Damaged, Unusable };

    OpenResult TryOpen(const std::filesystem::path& file, PrefMap& values, std::string& reason);
    // Describes the schema objects of a database that has no prefs table ("" for an empty one);
    // SQLITE_DONE on success, else the failing SQLite code.
    int ForeignTables(std::string& found);
    // Reads every entry into `values`; SQLITE_DONE on success, else the failing SQLite code.
    int ReadAll(const std::filesystem::path& file, PrefMap& values);
    void Close();

    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace th
