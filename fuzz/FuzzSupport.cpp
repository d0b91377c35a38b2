/*
 * Gives the targets one folder per process, puts inputs into files there and reports refusals and
 * broken promises on stderr. WriteScratchFile goes through ScratchDir, whose first call makes the
 * folder that later calls share. A folder or file that cannot be made aborts the process, while a
 * broken promise ends in a trap.
 */
#include "FuzzSupport.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace th::fuzz {

namespace {

class Scratch {
public:
    Scratch() {
        // In memory where there is a tmpfs and no other place was asked for: the store's commits sync
        // the file, which on a disk would be most of each input's time.
        std::error_code ec;
        // With ec, a missing /dev/shm gives false instead of an exception.
        const bool shm = std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec) &&
                         ::access("/dev/shm", W_OK) == 0;
        const std::filesystem::path base =
            shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / "timberhaul-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in pattern itself, so it holds the real path only after this
        // call.
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: cannot make a scratch folder");
            std::abort();
        }
        dir_ = pattern;
    }
    ~Scratch() {
        // An exception leaving a destructor would terminate the process, so a failed removal is
        // dropped into ec.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace

const std::filesystem::path& ScratchDir() {
    static Scratch scratch;
    return scratch.dir();
}

std::filesystem::path WriteScratchFile(const std::filesystem::path& relative, const uint8_t* data,
                                       size_t size) {
    std::filesystem::path file = ScratchDir() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so a write that fails only then is caught by the
    // check below.
    out.close();
    if (!out) {
        std::perror(("fuzz: cannot write " + file.string()).c_str());
        std::abort();
    }
    return file;
}

void Refused(std::string_view why) {
    static const bool verbose = [] {
        const char* v = std::getenv("TIMBERHAUL_FUZZ_VERBOSE");
        return v && std::string_view(v) == "1";
    }();
    // A string_view need not end in a null, hence the explicit length.
    if (verbose) std::fprintf(stderr, "refused: %.*s\n", static_cast<int>(why.size()), why.data());
}

void Broken(std::string_view target, std::string_view what) {
    std::fprintf(stderr, "%.*s fuzz: %.*s\n", static_cast<int>(target.size()), target.data(),
                 static_cast<int>(what.size()), what.data());
    __builtin_trap();
}

std::filesystem::path ShippedAssets() {
    return TIMBERHAUL_ASSET_DIR;
}

}  // namespace th::fuzz
