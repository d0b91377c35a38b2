// A separate process for the store's crash, damage and fault tests, so the parent can kill it with SIGKILL,
// let it meet a damaged file exactly as the game would, or put it where the parent cannot go itself: in a
// mount namespace of its own with a read-only or a small file system, or under another user.
//
//   prefstore_child write FILE   sets keys in an endless loop (never calls Save) and prints each round's
//                                counter on its own line once the round's writes are done
//   prefstore_child dump FILE    opens the store, prints every entry and every log line, and exits
//   prefstore_child lock FILE    holds FILE's write lock, as another program committing would, from
//                                printing "locked" until a line or the end of its standard input
//   prefstore_child serve [--read-only-mount DIR] [--tmpfs DIR BYTES] [--as-user UID]
//                                sets up what the options say (in that order), prints "ready", then
//                                answers commands on standard input, each answer ended by a line ".":
//       open FILE | close | set KEY INT | text KEY TEXT... | get KEY | save | flush MS | status | log
//       fill PATH (a file that takes every free byte) | free PATH | rows FILE | check FILE
//                                The setup prints "skip WHY" and exits 77 when this machine cannot give it.
#include <grp.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace {

int Write(const char* file) {
    th::Log log(false);
    th::PrefStore store(file, log);
    for (int32_t round = store.GetInt("Sayaç") + 1;; ++round) {
        store.SetInt("Sayaç", round);
        store.SetString("Son", std::to_string(round));
        // Longer values spread each commit over several pages, so kills also land inside page writes and
        // checkpoints, not only between tiny commits.
        store.SetString("Yük" + std::to_string(round % 24),
                        std::string(900 + round % 700, static_cast<char>('a' + round % 26)));
        std::printf("%d\n", round);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int Dump(const char* file) {
    th::Log log(false);
    {
        th::PrefStore store(file, log);
        for (const auto& entry : store.Snapshot()) {
            if (entry.isInt)
                std::printf("entry\t%s\tint\t%d\n", entry.key.c_str(), entry.intValue);
            else
                std::printf("entry\t%s\tstring\t%s\n", entry.key.c_str(), entry.stringValue.c_str());
        }
    }
    for (const auto& line : log.TakeCaptured())
        std::printf("log\t%s\t%s\n", th::LogLevelName(line.level), line.text.c_str());
    return 0;
}

int Lock(const char* file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::printf("error %s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return 0;
}

int Skip(const std::string& why) {
    std::printf("skip %s\n", why.c_str());
    return 77;
}

// The mounts below live in this process's own mount namespace and vanish with it, whatever happens to it.
bool PrivateMounts(std::string& why) {
    static bool done = false;
    if (done) return true;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("no mount namespace of its own (") + std::strerror(errno) + ")";
        return false;
    }
    done = true;
    return true;
}

void Rows(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key, typeof(value), value FROM prefs ORDER BY key", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            std::printf("row\t%s\t%s\t%s\n", sqlite3_column_text(stmt, 0), sqlite3_column_text(stmt, 1),
                        sqlite3_column_text(stmt, 2));
    } else {
        std::printf("error %s\n", sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

void Check(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) std::printf("%s\n", sqlite3_column_text(stmt, 0));
    } else {
        std::printf("error %s\n", sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

int Serve(const std::vector<std::string>& options) {
    std::string why;
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (option == "--read-only-mount" && i + 1 < options.size()) {
            const std::string& dir = options[++i];
            if (!PrivateMounts(why)) return Skip(why);
            if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return Skip(std::string("no read-only bind mount (") + std::strerror(errno) + ")");
        } else if (option == "--tmpfs" && i + 2 < options.size()) {
            const std::string& dir = options[++i];
            const std::string size = "size=" + options[++i];
            if (!PrivateMounts(why)) return Skip(why);
            if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0)
                return Skip(std::string("no tmpfs mount (") + std::strerror(errno) + ")");
        } else if (option == "--as-user" && i + 1 < options.size()) {
            const auto uid = static_cast<uid_t>(std::stoul(options[++i]));
            if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)
                return Skip(std::string("cannot become user ") + std::to_string(uid) + " (" +
                            std::strerror(errno) + ")");
        } else {
            std::printf("error unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);

    th::Log log(false);
    std::unique_ptr<th::PrefStore> store;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, key;
        words >> command;
        if (command == "open") {
            std::string file;
            words >> file;
            store = std::make_unique<th::PrefStore>(file, log);
        } else if (command == "close") {
            const auto start = std::chrono::steady_clock::now();
            store.reset();
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            std::printf("closed %lld\n", static_cast<long long>(took.count()));
        } else if (command == "set") {
            int32_t value = 0;
            words >> key >> value;
            store->SetInt(key, value);
        } else if (command == "text") {
            words >> key;
            std::string value;
            std::getline(words >> std::ws, value);
            store->SetString(key, value);
        } else if (command == "get") {
            words >> key;
            std::printf("%d\t%s\n", store->GetInt(key), store->GetString(key).c_str());
        } else if (command == "save") {
            store->Save();
        } else if (command == "flush") {
            long long ms = 0;
            words >> ms;
            std::printf("flushed %d\n", store->Flush(std::chrono::milliseconds(ms)) ? 1 : 0);
        } else if (command == "status") {
            const auto status = store->Status();
            std::printf("saving %d fault %d stops %llu dirty %d\n", status.saving ? 1 : 0,
                        static_cast<int>(status.fault), static_cast<unsigned long long>(status.stops),
                        store->IsDirty() ? 1 : 0);
        } else if (command == "log") {
            for (const auto& entry : log.TakeCaptured())
                std::printf("%s\t%s\n", th::LogLevelName(entry.level), entry.text.c_str());
        } else if (command == "fill") {
            std::string path;
            words >> path;
            std::ofstream out(path, std::ios::binary);
            const std::string block(4096, '\0');
            long long bytes = 0;
            while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush())
                bytes += static_cast<long long>(block.size());
            std::printf("filled %lld\n", bytes);
        } else if (command == "free") {
            std::string path;
            words >> path;
            std::remove(path.c_str());
        } else if (command == "rows") {
            std::string file;
            words >> file;
            Rows(file);
        } else if (command == "check") {
            std::string file;
            words >> file;
            Check(file);
        } else {
            std::printf("error unknown command %s\n", command.c_str());
        }
        std::printf(".\n");
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "write") return Write(argv[2]);
    if (args.size() == 2 && args[0] == "dump") return Dump(argv[2]);
    if (args.size() == 2 && args[0] == "lock") return Lock(argv[2]);
    if (!args.empty() && args[0] == "serve") return Serve({args.begin() + 1, args.end()});
    std::fprintf(stderr, "usage: %s write|dump|lock FILE, or serve [OPTIONS]\n", argv[0]);
    return 2;
}
