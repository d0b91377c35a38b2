#pragma once
// The settings panel: sound toggle, graphics quality dropdown and the three steering modes. Each choice
// is saved in the store; the quality level is also handed to the engine. The component sits on an
// entity that stays active while the panel is hidden, so that its per-frame update applies the saved
// quality level and keeps "Sound" in step from the menu's start on.
//
// Steering modes: 0 "Buttons" (marker `Button`), 1 "Accel" (tilt, marker `EkranCevir`), 2 "Str"
// (steering wheel, marker `Direksıyon`).

#include <cstdint>

#include "engine/core/Component.h"

namespace th {

class Dropdown;
class Toggle;
class TypeRegistry;

class SettingMenu : public Component {
public:
    Ref<Entity> EnteringPanel;
    Ref<Entity> SettingPanel;
    // On: sound on.
    Ref<Toggle> soundToogle;
    // Option i is engine quality level i; its change event is bound to SetQuality.
    Ref<Dropdown> QualityDropDown;
    Ref<Entity> Button;
    Ref<Entity> EkranCevir;
    Ref<Entity> Direksıyon;
    // The chosen quality level.
    int32_t Qvalue = 0;
    // The marker shown now.
    Ref<Entity> activcontrole;

    // Takes the saved settings.
    void Start() override;
    // Saves sound and quality and applies the quality level, every frame.
    void Update() override;

    void SettingButton();
    void SettingCloseButton();
    // 0, 1 or 2; any other mode changes nothing.
    void setControlMode(int32_t mode);
    void SetQuality(int32_t index);
    // "Sound" := 0 when on, 1 when off.
    void SetVolume(bool isTıkked);

    static void Register(TypeRegistry& types);
};

}  // namespace th
