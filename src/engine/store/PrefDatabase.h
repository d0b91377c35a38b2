#pragma once
// The SQLite file behind PrefStore: opening and checking it, setting a damaged one aside, reading every value
// and writing batches of changed values in single transactions. Not thread-safe: PrefStore serialises calls
// (GiveUpLockWaitsAt excepted).
//
// Only a file that is really damaged is set aside: one that SQLite reports as corrupt or not a database, that
// fails its consistency check, that was cut short of a whole page, or that holds another program's tables.
// A file that merely cannot be written (a read-only folder or file, a full disk, another program holding its
// lock, a "-wal" or "-shm" beside it that cannot be opened) is read as far as it can be and left exactly as
// it is; the store then keeps its changes in memory until the file can be written again.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/store/PrefValue.h"
#include "engine/store/StoreFault.h"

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

    struct Opened {
        bool writable = false;                // changes can be written now
        StoreFault fault = StoreFault::None;  // why not, when not writable
        std::string reason;                   // the same for the log, naming the file or folder at fault
    };

    // Opens `file` (creating it and its folder when missing) and reads every stored value into `values`. An
    // empty path opens a database that lives in memory only.
    //
    // A damaged file (see above) is reported at error level, renamed to "<file>.damaged-<YYYYmmdd-HHMMSS>"
    // (its write-ahead log and index along with it) and replaced by a fresh file. A file that cannot be
    // written is read through SQLite's read-only modes, which never write: with its write-ahead log when
    // that can be read, else the main file alone (the last changes before a crash may then be missing).
    // Either way one error line says what could not be done and the result is not writable; the file on
    // disk is left exactly as it was. Never waits long for another program's lock.
    Opened Open(const std::filesystem::path& file, PrefMap& values);

    // After Open or a failed write left the file unwritable: tries to open it for writing again, without
    // reading values into the store and without setting anything aside. False with the reason when it
    // still cannot be written.
    bool Reopen(StoreFault& fault, std::string& reason);

    // Writes every entry of `batch` in one transaction: afterwards either all of them are in the file or,
    // when false is returned with the reason, none of them. Reopens the file first when it is not writable.
    bool Write(const PrefMap& batch, StoreFault& fault, std::string& error);

    // From now on, waits for another program's lock end at `when` at the latest (the store's quit budget).
    // May be called from any thread, also while another member runs.
    void GiveUpLockWaitsAt(std::chrono::steady_clock::time_point when);

    // The name a damaged `file` is moved to at the current local time, made unique with "-2", "-3", ... when
    // that name is taken, so an earlier damaged copy is never replaced.
    static std::filesystem::path DamagedName(const std::filesystem::path& file);

private:
    // How a file is opened: normally; read-only through its write-ahead log and index; or the main file
    // alone, without locks or side files (SQLite's "immutable"), the last way left to read anything.
    enum class Access { ReadWrite, ReadOnly, MainFileOnly };
    enum class Result { Loaded, Damaged, Failed };
    struct Attempt {
        Result result = Result::Failed;
        bool writable = false;
        StoreFault fault = StoreFault::None;
        std::string reason;
    };

    Attempt TryOpen(const std::filesystem::path& file, Access access, PrefMap& values);
    Opened SetAside(const std::filesystem::path& file, const std::string& reason, PrefMap& values);
    // What keeps a failed operation (SQLite `code`) from writing, looking at the folder, the file and its
    // side files as they are now.
    void Diagnose(int code, StoreFault& fault, std::string& reason) const;
    // Describes the schema objects of a database that has no prefs table ("" for an empty one);
    // SQLITE_DONE on success, else the failing SQLite code.
    int ForeignTables(std::string& found);
    // Reads every entry into `values`; SQLITE_DONE on success, else the failing SQLite code.
    int ReadAll(const std::filesystem::path& file, PrefMap& values);
    void Close();
    static int OnBusy(void* self, int count);

    Log& log_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;  // set while the file is writable
    std::chrono::milliseconds busyLimit_{0};
    std::chrono::steady_clock::time_point busySince_;
    std::atomic<int64_t> giveUpAt_;  // steady_clock ticks
};

}  // namespace th
