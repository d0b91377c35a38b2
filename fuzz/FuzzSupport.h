#pragma once
// What the fuzz targets share. A target is one LLVMFuzzerTestOneInput in its own file; it hands the
// input to a reader exactly as the game would and lets through only the reader's own way of refusing it
// (a DataError, an error result). Anything else that leaves the reader (another exception, a crash, a
// sanitizer report, a hang) is a finding.
//
// The targets keep their engine between inputs in a function-local static: libFuzzer calls the entry
// point many thousand times a second and building the type registry each time would be most of the work.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace th::fuzz {

// A folder of this process's own for the files given to readers that take a path (scene files,
// templates, settings, scripts); made on first use under the temporary folder and removed at exit.
const std::filesystem::path& ScratchDir();

// Writes the input to `relative` under ScratchDir() (folders made as needed) and returns its path.
std::filesystem::path WriteScratchFile(const std::filesystem::path& relative, const uint8_t* data,
                                       size_t size);

// The shipped assets (the source tree's assets/, fixed at build time).
std::filesystem::path ShippedAssets();

// Called with a reader's refusal. With TIMBERHAUL_FUZZ_VERBOSE=1 in the environment it prints it, to see
// how far the seeds get (replay_NAME with the variable set shows why each input was refused).
void Refused(std::string_view why);

// A promise of the reader broken: prints "TARGET fuzz: WHAT" and stops the process the way the fuzzer
// notices (a trap, so the input is kept as a finding).
[[noreturn]] void Broken(std::string_view target, std::string_view what);

// The input as text.
inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace th::fuzz
