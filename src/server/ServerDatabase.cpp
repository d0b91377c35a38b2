/*
 * Runs SQL for all callers over one SQLite connection, db_, while a background thread copies the
 * write-ahead log back into the file over a second one, checkpointDb_. Exec, Insert and Query each
 * hold mutex_ for their whole run, because the connection is opened without SQLite's own locking.
 * Insert and Query get their statement from Prepare, which keeps compiled statements by their SQL
 * text. checkpointMutex_ guards only stopping_, so the thread does not wait for a query to release
 * mutex_.
 */
#include "server/ServerDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

namespace th::server {

ServerDatabase::ServerDatabase(const std::filesystem::path& file) : file_(file) {
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        // It is null when SQLite had no memory for one, and then the code alone gives the text.
        std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error(file.string() + ": " + reason);
    }
    sqlite3_busy_timeout(db_, 2000);
    try {
        // The write-ahead log lets a reader (sqlite3 on the command line, a test) look while the server
        // writes; NORMAL syncing loses at most the last moments of writes to a power cut, never the file.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        // Turns off the checkpoint that a commit on this connection would now and then run itself,
        // so Insert does not pay for it; RunCheckpoints does that work.
        Exec("PRAGMA wal_autocheckpoint=0");
        // Reading the schema is the first access to the file's content: a file that is not a database
        // fails here, before the server takes requests.
        Query("SELECT count(*) FROM sqlite_schema");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    if (sqlite3_open_v2(file.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(checkpointDb_, 2000);
        checkpointer_ = std::thread([this] { RunCheckpoints(); });
    }
}

void ServerDatabase::RunCheckpoints() {
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        // The predicate ends the wait early on a stop and ignores spurious wake-ups. A stop during
        // the wait still gets one last checkpoint before the loop ends.
        checkpointWake_.wait_for(lock, kCheckpointInterval, [this] { return stopping_; });
        // Unlocked, so that the destructor can set stopping_ while a checkpoint runs.
        lock.unlock();
        // PASSIVE: copies what it can without waiting for anyone; a later round takes the rest.
        sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

ServerDatabase::~ServerDatabase() {
    if (checkpointer_.joinable()) {
        {
            std::lock_guard lock(checkpointMutex_);
            stopping_ = true;
        }
        checkpointWake_.notify_all();
        checkpointer_.join();
    }
    sqlite3_close(checkpointDb_);
    // Statements go first: sqlite3_close refuses a connection that still has some and would leave
    // db_ open.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    // The last connection to close folds the write-ahead log back into the file.
    sqlite3_close(db_);
}

// Reads the connection's latest error, so call it under mutex_ and before another call on db_ can
// replace that error.
void ServerDatabase::Fail(const std::string& what) const {
    throw std::runtime_error(file_.string() + ": " + what + ": " + sqlite3_errmsg(db_));
}

void ServerDatabase::Exec(const std::string& sql) {
    std::lock_guard lock(mutex_);
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : "failed";
        sqlite3_free(message);
        throw std::runtime_error(file_.string() + ": " + reason);
    }
}

// The caller holds mutex_. Statements are kept until the destructor by their exact text, so values
// belong in params: written into the SQL, each new value would add an entry.
sqlite3_stmt* ServerDatabase::Prepare(const std::string& sql, const std::vector<DbValue>& params) {
    sqlite3_stmt* statement = nullptr;
    if (auto it = statements_.find(sql); it != statements_.end()) {
        statement = it->second;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            Fail("cannot prepare a statement");
        statements_.emplace(sql, statement);
    }
    // SQLite reads an unbound parameter as NULL, so without this check a forgotten value would be
    // stored silently as NULL.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement))
        throw std::logic_error("statement takes " + std::to_string(sqlite3_bind_parameter_count(statement)) +
                               " parameters, given " + std::to_string(params.size()));
    for (size_t i = 0; i < params.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        // SQLITE_TRANSIENT makes SQLite copy the text, which it needs because the cached statement
        // outlives params. A nullptr value falls through to the last branch.
        if (auto* n = std::get_if<int64_t>(&params[i]))
            rc = sqlite3_bind_int64(statement, index, *n);
        else if (auto* d = std::get_if<double>(&params[i]))
            rc = sqlite3_bind_double(statement, index, *d);
        else if (auto* s = std::get_if<std::string>(&params[i]))
            rc =
                sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(statement, index);
        if (rc != SQLITE_OK) Fail("cannot bind a value");
    }
    return statement;
}

int64_t ServerDatabase::Insert(const std::string& sql, const std::vector<DbValue>& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = Prepare(sql, params);
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) Fail("cannot write");
    // Read while mutex_ is still held, or another thread's insert could change the id first.
    return sqlite3_last_insert_rowid(db_);
}

std::vector<DbRow> ServerDatabase::Query(const std::string& sql, const std::vector<DbValue>& params) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = Prepare(sql, params);
    std::vector<DbRow> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        DbRow row;
        int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_NULL:
                    row.emplace_back(nullptr);
                    break;
                default: {
                    // Text and blobs both come here. The text is fetched before its length because
                    // the fetch may convert the value. The length keeps embedded zero bytes, and
                    // an empty blob gives a null pointer, hence the "".
                    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    row.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(statement, c)));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) Fail("cannot read");
    return rows;
}

}  // namespace th::server
