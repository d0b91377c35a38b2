#pragma once
// Shared fixture of the game tests: a game engine (the real type registry, settings and HTTP client)
// with process-wide values reset, helpers to run frames and to read the scene.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/core/Engine.h"
#include "engine/net/Settings.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiScript.h"
#include "game/state/SettingKeys.h"

namespace th::test {

inline constexpr float kFrame = 1.0f / 60.0f;

class GameTest : public testing::Test {
protected:
    // `assetDir`: the folder with build.json, scenes/ and templates/ (by default this folder's data/).
    explicit GameTest(std::filesystem::path assetDir = std::filesystem::path(TIMBERHAUL_GAME_TEST_DATA)) {
        EngineConfig c;
        c.assetDir = std::move(assetDir);
        c.echoLog = false;
        engine = CreateGameEngine(c);
        engine->types().ResetAllStatics();
    }
    ~GameTest() override {
        engine->types().ResetAllStatics();
        if (!settingsDir_.empty()) std::filesystem::remove_all(settingsDir_);
    }

    // Gives the engine the settings a settings.json with this content would give.
    void UseSettings(const std::string& json) {
        if (settingsDir_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "timberhaul-settings-XXXXXX").string();
            if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
            settingsDir_ = pattern;
        }
        auto file = settingsDir_ / "settings.json";
        std::ofstream(file) << json;
        engine->systems().Install(
            std::make_unique<Settings>(Settings::Load(file, settings::GameSettingKeys(), engine->log())));
    }

    Scene& LoadFile(const std::string& file, int index = 0) {
        engine->LoadSceneFileNow(engine->config().assetDir / "scenes" / file, index);
        return *engine->scene();
    }
    Scene& scene() const { return *engine->scene(); }
    PrefStore& prefs() const { return PrefStore::Of(*engine); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kFrame);
    }
    // Whole frames covering `seconds` of game time (rounded to the nearest frame).
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }

    // The entity at `path`; fails the test when there is none.
    Entity& At(const std::string& path) const {
        Entity* e = scene().Find(path);
        if (!e) throw std::runtime_error("no entity at '" + path + "'");
        return *e;
    }
    bool Shown(const std::string& path) const { return At(path).activeSelf(); }
    std::string TextAt(const std::string& path) const {
        Text* t = At(path).GetComponent<Text>();
        if (!t) throw std::runtime_error("no label at '" + path + "'");
        return t->text;
    }
    float FillAt(const std::string& path) const {
        Image* i = At(path).GetComponent<Image>();
        if (!i) throw std::runtime_error("no image at '" + path + "'");
        return i->fillAmount();
    }
    // Presses the button at `path` as a player would; false when it could not be clicked.
    bool Press(const std::string& path) { return PressButton(At(path)); }
    bool Type(const std::string& path, const std::string& text) { return TypeInto(At(path), text); }

    template <class T>
    T& Single() const {
        T* c = scene().FindObjectOfType<T>(true);
        if (!c) throw std::runtime_error("no component of the wanted type in the scene");
        return *c;
    }

    // True when a log line captured since the last TakeLog contains `needle`.
    bool Logged(const std::string& needle) const { return engine->log().Contains(needle); }
    // How many captured (not yet taken) lines at `level` contain `needle`.
    int CountLogged(const std::string& needle, LogLevel level) const {
        int n = 0;
        for (const auto& line : engine->log().PeekCaptured())
            if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<Engine> engine;

private:
    std::filesystem::path settingsDir_;
};

}  // namespace th::test
