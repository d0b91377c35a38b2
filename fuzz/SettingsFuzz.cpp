// settings.json as the game reads it at start: the input is the file. Whatever it holds, loading gives
// settings (the defaults where the file is no good) and log lines; nothing may escape.

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/net/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static th::Log log(/*echo=*/false);
    std::filesystem::path file = th::fuzz::WriteScratchFile("settings.json", data, size);
    th::Settings settings = th::Settings::Load(file, log);
    for (std::string_view key : th::Settings::Keys()) (void)settings.Get(key);
    log.TakeCaptured();
    return 0;
}
