#pragma once
// The loading screen of the menu. Whenever the menu scene is entered it fills its bar (2.5 s of game
// time from empty), then opens the company sign-up on a first launch, the welcome gift when the company
// was founded but the gift never taken (the game was closed on the gift panel), or the main panel with
// the money display. The saved sound setting applies to the menu music from the scene's first frame,
// so a player who turned the sound off never hears the music behind the bar; once the bar has finished
// in this scene the music also follows the setting every frame.
//
// The bar's state is process-wide, so that a mission load can restart it (OpenMission, the run's
// MainMenu) or leave it where it stood (the run's NextOpen).

#include "engine/core/Component.h"

namespace th {

class AudioSource;
class Image;
class TypeRegistry;

class Loading : public Component {
public:
    // The bar is running.
    static bool isloading;
    // Progress of the bar in percent, 0 to 100.
    static float fillCount;

    Ref<Image> LoadingBar;
    Ref<Entity> LoadingPanel;
    Ref<Entity> EntaringPanel;
    Ref<Entity> CompanyPanel;
    Ref<Entity> ParaPanel;
    // The welcome-gift panel: a player who founded the company and closed the game before taking the
    // gift is brought back to it.
    Ref<Entity> CompanyGiftPanel;
    // The menu music.
    Ref<AudioSource> anaSes;
    // The bar has finished at least once in this scene, so the music rule runs every frame.
    bool isSound = false;

    void Start() override;
    void Update() override;
    void LoadingFinish();

    static void Register(TypeRegistry& types);

private:
    // "Sound" 0 enables the music, 1 disables it, any other value leaves it as it is.
    void ApplyMusicRule();
};

}  // namespace th
