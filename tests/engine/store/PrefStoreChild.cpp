// A separate process for the store's crash and damage tests, so the parent can kill it with SIGKILL or let
// it meet a damaged file exactly as the game would.
//
//   prefstore_child write FILE   sets keys in an endless loop (never calls Save) and prints each round's
//                                counter on its own line once the round's writes are done
//   prefstore_child dump FILE    opens the store, prints every entry and every log line, and exits
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "write") return Write(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "dump") return Dump(argv[2]);
    std::fprintf(stderr, "usage: %s write|dump FILE\n", argv[0]);
    return 2;
}
