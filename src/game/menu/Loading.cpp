/*
 * Advances a progress bar frame by frame and, once it is full, picks the one panel set that fits
 * the saved sign-up and gift flags. Progress and the running flag are static, so other menu code
 * can restart the bar, while isSound belongs to the instance. The music rule runs once in Start
 * and then in each Update after the bar has finished.
 */
#include "game/menu/Loading.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Image.h"
#include "game/state/Keys.h"

namespace th {

bool Loading::isloading = true;
float Loading::fillCount = 0;

namespace {

// Percent per second of game time: 100 / 40 = 2.5 s from empty.
constexpr float kFillRate = 40;

void Show(const Ref<Entity>& e, bool shown) {
    if (Entity* p = e.Get()) p->SetActive(shown);
}

}  // namespace

void Loading::Start() {
    ApplyMusicRule();
}

void Loading::Update() {
    if (isloading) {
        fillCount += engine().time().deltaTime * kFillRate;
        // The count is in percent and the image takes a fraction: a frame of 0.02 s adds 0.8, and
        // a count of 50 fills half the bar.
        if (Image* bar = LoadingBar.Get()) bar->SetFillAmount(fillCount / 100);
        if (fillCount >= 100) LoadingFinish();
    }
    if (isSound) ApplyMusicRule();
}

void Loading::LoadingFinish() {
    int32_t created = PrefStore::Of(engine()).GetInt(keys::kIsCompCreated);
    // Cleared here so that the next run starts from empty; the count may have passed 100 on the
    // last frame.
    fillCount = 0;
    Show(LoadingPanel, false);
    // A company with an untaken gift but no gift panel assigned falls through to the main panel
    // instead of showing nothing.
    if (created != 0 && PrefStore::Of(engine()).GetInt(keys::kIsGiftGiven) == 0 && CompanyGiftPanel) {
        // The sign-up ends on the gift panel; closing the game there must not lose the gift for good.
        Show(ParaPanel, false);
        Show(CompanyGiftPanel, true);
    } else if (created != 0) {
        Show(ParaPanel, true);
        Show(EntaringPanel, true);
    } else {
        Show(ParaPanel, false);
        Show(CompanyPanel, true);
    }
    isloading = false;
    isSound = true;
    ApplyMusicRule();
}

void Loading::ApplyMusicRule() {
    AudioSource* music = anaSes.Get();
    if (!music) return;
    int32_t sound = PrefStore::Of(engine()).GetInt(keys::kSound);
    if (sound == 0)
        music->SetEnabled(true);
    else if (sound == 1)
        music->SetEnabled(false);
}

void Loading::Register(TypeRegistry& types) {
    types
        .Register<Loading>("Loading")
        // The bar's progress is process-wide: two loading screens would fill it twice as fast.
        .SingleInScene()
        .Static("isloading", &Loading::isloading)
        .Static("fillCount", &Loading::fillCount)
        .Field("LoadingBar", &Loading::LoadingBar)
        .Field("LoadingPanel", &Loading::LoadingPanel)
        .Field("EntaringPanel", &Loading::EntaringPanel)
        .Field("CompanyPanel", &Loading::CompanyPanel)
        .Field("ParaPanel", &Loading::ParaPanel)
        .Field("CompanyGiftPanel", &Loading::CompanyGiftPanel)
        .Field("anaSes", &Loading::anaSes)
        .State("isSound", &Loading::isSound)
        .Op("LoadingFinish", &Loading::LoadingFinish);
}

}  // namespace th
