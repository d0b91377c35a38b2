/*
 * Checks audio from the bottom up: generated clips as plain sample arrays, then one voice mixing a
 * clip into a buffer, then an audio system installed in an engine with a scene of sources. The
 * clip and voice tests work on memory alone and need no device. The system tests pick the SDL
 * driver through the environment before they build the AudioSystem, then change sources and look
 * at their voices after the next Frame. Where no device pulls sound, MixInto is called by hand to
 * move playback on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Scene.h"

namespace th {
namespace {

// Here n counts the samples read, not the length of the array, so s must hold (n - 1) * stride + 1
// floats. An n of 0 divides zero by zero and gives NaN.
double Rms(const float* s, size_t n, size_t stride = 1) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(s[i * stride]) * s[i * stride];
    return std::sqrt(sum / double(n));
}

TEST(AudioClip, EveryClipIsAudibleBoundedAndLoopsWithoutAClick) {
    for (const std::string& name : AudioClip::Names()) {
        SCOPED_TRACE(name);
        auto c = AudioClip::Generate(name);
        ASSERT_TRUE(c);
        EXPECT_GE(c->Seconds(), 0.9);
        EXPECT_LE(c->Seconds(), 30.0);
        // The largest step between neighbouring samples is the clip's own yardstick for a click:
        // the seam from last sample to first may not exceed it by more than 0.001.
        float peak = 0, jump = 0;
        for (size_t i = 0; i < c->samples.size(); ++i) {
            peak = std::max(peak, std::fabs(c->samples[i]));
            if (i) jump = std::max(jump, std::fabs(c->samples[i] - c->samples[i - 1]));
        }
        EXPECT_LE(peak, 1.0f);
        // A floor on the RMS catches a clip that is silent or holds one lone spike, which the peak
        // bound would let through.
        EXPECT_GT(Rms(c->samples.data(), c->samples.size()), 0.03);
        // Running off the end into the start is no bigger a step than the clip takes anyway.
        EXPECT_LE(std::fabs(c->samples.back() - c->samples.front()), jump + 1e-3f);
    }
    for (const char* needed :
         {"menu_music", "ambient_forest", "engine", "engine_load", "brake", "horn", "wind", "rain"})
        EXPECT_TRUE(AudioClip::Generate(needed));
    EXPECT_FALSE(AudioClip::Generate("nope"));
}

AudioClip Tone(size_t n) {
    AudioClip c;
    c.samples.resize(n);
    for (size_t i = 0; i < n; ++i) c.samples[i] = float(std::sin(i * 0.05));
    return c;
}

TEST(AudioVoice, PitchReadsFasterAndAOneShotEnds) {
    AudioClip clip = Tone(10000);
    struct Case {
        float pitch;
        int framesToEnd;
    };
    // A voice reads pitch samples per output frame, so a clip of 10000 lasts 10000 / pitch frames:
    // 5000 at pitch 2, 20000 at 0.5.
    for (const Case& c : {Case{1, 10000}, Case{2, 5000}, Case{0.5f, 20000}}) {
        SCOPED_TRACE(c.pitch);
        AudioVoice v;
        v.SetPitch(c.pitch);
        v.Start(&clip, false);
        // Each frame takes two floats. The first mix stops 10 frames short and the next runs 10
        // past the end, so at pitch 1 the voice must end between frames 9990 and 10010.
        std::vector<float> out(size_t(c.framesToEnd - 10) * 2, 0.0f);
        v.MixInto(out.data(), c.framesToEnd - 10);
        EXPECT_FALSE(v.finished());
        std::vector<float> more(40, 0.0f);
        v.MixInto(more.data(), 20);
        EXPECT_TRUE(v.finished());
        EXPECT_FALSE(v.busy());
    }
}

TEST(AudioVoice, LoopsAndFollowsItsVolume) {
    AudioClip clip = Tone(1000);
    AudioVoice v;
    v.Start(&clip, true);
    std::vector<float> out(size_t(20000) * 2, 0.0f);
    v.MixInto(out.data(), 20000);
    EXPECT_FALSE(v.finished());
    // Offsets count floats: this skips the first 10000 frames and measures the next 5000. The same
    // window after SetVolume leaves out a gradual change at the start of the mix.
    double full = Rms(out.data() + 20000, 10000, 1);
    v.SetVolume(0.25f);
    std::fill(out.begin(), out.end(), 0.0f);
    v.MixInto(out.data(), 20000);
    double quiet = Rms(out.data() + 20000, 10000, 1);
    EXPECT_NEAR(quiet / full, 0.25, 0.03);
    v.Stop();
    // Cleared so that only sound from a stopped voice could show. The exact 0.0 below also rules
    // out a fade-out tail after Stop.
    std::fill(out.begin(), out.end(), 0.0f);
    v.MixInto(out.data(), 100);
    EXPECT_EQ(Rms(out.data(), 200), 0.0);
}

class AudioSystemTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", GetParam(), 1);
        EngineConfig c;
        c.echoLog = false;
        engine_ = std::make_unique<Engine>(c);
        auto a = std::make_unique<AudioSystem>(engine_->log());
        // The engine takes ownership below, so this pointer is kept for the tests and is valid
        // only until TearDown resets the engine.
        audio_ = a.get();
        // Must come before the scene load, which looks up component types by name.
        AudioSource::Register(engine_->types());
        engine_->systems().Install(std::move(a));
        engine_->LoadSceneFileNow(std::string(TIMBERHAUL_TEST_ROOT) + "/engine/audio/data/sounds.json", 1);
    }
    void TearDown() override {
        engine_.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    AudioSource& Source(const char* path) {
        return *engine_->scene()->Find(path)->GetComponent<AudioSource>();
    }

    std::unique_ptr<Engine> engine_;
    AudioSystem* audio_ = nullptr;
};

// Voice counts are the same for both drivers: sources get voices even when no device opened.
TEST_P(AudioSystemTest, EnabledSourcesGetVoicesThatFollowThem) {
    bool wantDevice = std::string(GetParam()) == "dummy";
    EXPECT_EQ(audio_->deviceOpen(), wantDevice);
    if (!wantDevice) {
        EXPECT_TRUE(engine_->log().Contains("the game runs silently"));
    }
    engine_->Frame(1.0f / 60);
    // Music and engine play; the rain source is disabled and the ambience sits on an inactive entity.
    EXPECT_EQ(audio_->playingVoices(), 2);
    AudioSource& engineNote = Source("Truck/Engine");
    ASSERT_NE(audio_->PlayingOf(engineNote), nullptr);
    engineNote.pitch = 1.8f;
    engineNote.volume = 0.4f;
    engine_->Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(audio_->PlayingOf(engineNote)->pitch, 1.8f);
    EXPECT_FLOAT_EQ(audio_->PlayingOf(engineNote)->volume, 0.4f);

    Source("Rain").SetEnabled(true);
    engine_->scene()->Find("Forest")->SetActive(true);
    engine_->Frame(1.0f / 60);
    // The two voices from before, plus the rain and the forest ambience. Disabling one source and
    // stopping another then brings it back to two.
    EXPECT_EQ(audio_->playingVoices(), 4);
    engineNote.SetEnabled(false);
    Source("Music").Stop();
    engine_->Frame(1.0f / 60);
    EXPECT_EQ(audio_->playingVoices(), 2);
    EXPECT_EQ(audio_->PlayingOf(engineNote), nullptr);
}

TEST_P(AudioSystemTest, AnUnknownClipIsReportedOnceAndSkipped) {
    Source("Music").clip = "no_such_clip";
    // Several frames give the bad clip several chances to be reported, yet one log line is
    // expected. The engine's voice is the one left playing.
    for (int i = 0; i < 3; ++i) engine_->Frame(1.0f / 60);
    EXPECT_EQ(audio_->playingVoices(), 1);
    int reports = 0;
    for (const auto& l : engine_->log().TakeCaptured())
        reports += l.text.find("no_such_clip") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, AudioSystemTest, testing::Values("no-such-device", "dummy"));

// Without a device nothing mixes on its own; mixing by hand plays a one-shot to its end, and the source
// stops as it would on a device.
TEST(AudioSystemSilent, AOneShotSourceStopsWhenItsClipHasPlayed) {
    setenv("SDL_AUDIODRIVER", "no-such-device", 1);
    EngineConfig c;
    c.echoLog = false;
    Engine engine(c);
    AudioSource::Register(engine.types());
    auto owned = std::make_unique<AudioSystem>(engine.log());
    AudioSystem& audio = *owned;
    engine.systems().Install(std::move(owned));
    engine.LoadSceneFileNow(std::string(TIMBERHAUL_TEST_ROOT) + "/engine/audio/data/sounds.json", 1);
    AudioSource& engineNote = *engine.scene()->Find("Truck/Engine")->GetComponent<AudioSource>();
    engineNote.loop = false;
    // Stopped for a whole frame before Play, so that the voice checked below starts with loop
    // already off.
    engineNote.Stop();
    engine.Frame(1.0f / 60);
    engineNote.Play();
    engine.Frame(1.0f / 60);
    ASSERT_NE(audio.VoiceOf(engineNote), nullptr);
    // Two seconds of stereo frames. The clip must end within them at the source's pitch, or the
    // source would still be playing below.
    std::vector<float> out(size_t(AudioClip::kSampleRate) * 2 * 2, 0.0f);
    audio.MixInto(out.data(), AudioClip::kSampleRate * 2);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(engineNote.isPlaying());
    EXPECT_EQ(audio.VoiceOf(engineNote), nullptr);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace th
