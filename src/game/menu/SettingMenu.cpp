/*
 * Keeps the settings controls, the preference store and the engine's quality level in step. Start
 * loads the saved values into the controls and members; from then on Update writes sound and
 * quality back every frame. The steering mode is saved only when setControlMode runs, which Start
 * also does to show the right marker.
 */
#include "game/menu/SettingMenu.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Toggle.h"
#include "game/state/Keys.h"

namespace th {

namespace {

constexpr int32_t kQualityLevels = 5;
using controlmodes::kAccel;
using controlmodes::kButtons;
using controlmodes::kStr;

void Show(const Ref<Entity>& e, bool shown) {
    if (Entity* p = e.Get()) p->SetActive(shown);
}

}  // namespace

void SettingMenu::Start() {
    PrefStore& prefs = PrefStore::Of(engine());
    int32_t quality = prefs.GetInt(keys::kQualityIndex);
    LogInfo("quality" + std::to_string(quality));
    // A saved level outside 0 to 4 is ignored and Qvalue keeps what it had, 0 by default.
    if (quality >= 0 && quality < kQualityLevels) Qvalue = quality;
    // Restoring the saved state is not a player's change: no event. The first Update saves it.
    if (Toggle* toggle = soundToogle.Get()) toggle->SetIsOnWithoutNotify(prefs.GetInt(keys::kSound) == 0);
    // Gives setControlMode a marker to hide: with "Str" saved, Button is hidden and Direksıyon
    // shown.
    activcontrole = Button;
    std::string mode = prefs.GetString(keys::kControlMode);
    // Nothing saved counts as mode 0, which also writes that mode to the store. An unknown string
    // matches no branch and stays saved as it is.
    if (mode.empty() || mode == kButtons)
        setControlMode(0);
    else if (mode == kAccel)
        setControlMode(1);
    else if (mode == kStr)
        setControlMode(2);
}

void SettingMenu::Update() {
    if (Toggle* toggle = soundToogle.Get()) SetVolume(toggle->isOn());
    Dropdown* dropdown = QualityDropDown.Get();
    if (!dropdown) return;
    // Qvalue is the master here: a player's choice has to reach it through the change event and
    // SetQuality first, or this line puts the dropdown back to the old level.
    dropdown->SetValue(Qvalue);
    SetQuality(dropdown->value());
}

void SettingMenu::SettingButton() {
    Show(EnteringPanel, false);
    Show(SettingPanel, true);
}

void SettingMenu::SettingCloseButton() {
    Show(EnteringPanel, true);
    Show(SettingPanel, false);
}

void SettingMenu::setControlMode(int32_t mode) {
    const char* saved = nullptr;
    Ref<Entity> target;
    switch (mode) {
        case 2:
            saved = kStr;
            target = Direksıyon;
            break;
        case 1:
            saved = kAccel;
            target = EkranCevir;
            break;
        case 0:
            saved = kButtons;
            target = Button;
            break;
        default:
            // Leaves before the store is touched, so `saved` is not null below.
            return;
    }
    PrefStore::Of(engine()).SetString(keys::kControlMode, saved);
    // Hide first, then show: when the current mode is chosen again both are the same marker, and
    // the other order would leave it hidden.
    Show(activcontrole, false);
    Show(target, true);
    activcontrole = target;
}

void SettingMenu::SetQuality(int32_t index) {
    Qvalue = index;
    engine().SetQualityLevel(index);
    PrefStore::Of(engine()).SetInt(keys::kQualityIndex, index);
}

void SettingMenu::SetVolume(bool isTıkked) {
    // Stored inverted, matching the music rule in Loading, where 0 enables the music.
    PrefStore::Of(engine()).SetInt(keys::kSound, isTıkked ? 0 : 1);
}

void SettingMenu::Register(TypeRegistry& types) {
    types
        .Register<SettingMenu>("SettingMenu")
        // Each writes the saved settings every frame from its own controls.
        .SingleInScene()
        .Field("EnteringPanel", &SettingMenu::EnteringPanel)
        .Field("SettingPanel", &SettingMenu::SettingPanel)
        .Field("soundToogle", &SettingMenu::soundToogle)
        .Field("QualityDropDown", &SettingMenu::QualityDropDown)
        .Field("Button", &SettingMenu::Button)
        .Field("EkranCevir", &SettingMenu::EkranCevir)
        .Field("Direksıyon", &SettingMenu::Direksıyon)
        .State("Qvalue", &SettingMenu::Qvalue)
        .State("activcontrole", &SettingMenu::activcontrole)
        .Op("SettingButton", &SettingMenu::SettingButton)
        .Op("SettingCloseButton", &SettingMenu::SettingCloseButton)
        .Op("setControlMode", &SettingMenu::setControlMode)
        .Op("SetQuality", &SettingMenu::SetQuality)
        .Op("SetVolume", &SettingMenu::SetVolume);
}

}  // namespace th
