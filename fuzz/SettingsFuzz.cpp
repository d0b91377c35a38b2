// settings.json as the game reads it at start: the input is the file, read with the game's table of
// keys. Whatever it holds, loading gives settings (the defaults where the file is no good) and log
// lines; nothing may escape.

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/net/Settings.h"
#include "game/state/SettingKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static th::Log log(/*echo=*/false);
    static const std::vector<th::SettingKey> keys = th::settings::GameSettingKeys();
    std::filesystem::path file = th::fuzz::WriteScratchFile("settings.json", data, size);
    th::Settings settings = th::Settings::Load(file, keys, log);
    for (std::string_view key : settings.Keys()) (void)settings.Get(key);
    log.TakeCaptured();
    return 0;
}
