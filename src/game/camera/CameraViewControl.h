#pragma once
// The HUD's view switch. The camera rig comes with the truck that the level setup copies in when the run
// starts, so a button in the scene file cannot name it; the buttons bind to ChangeCamera(mode) here
// instead, and the call goes to the scene's rig at the moment of the press.

#include <cstdint>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class CameraViewControl : public Component {
public:
    // Passes `mode` (0 third-person, 1 hood, 5 top, ...) to the first active TruckCam of the scene, or to
    // the first active Halvor_Camera2 when the scene has no TruckCam. Without a rig nothing changes.
    void ChangeCamera(int32_t mode);

    // The key "C" (keyboard C, gamepad Y) steps through the same three views as the HUD buttons:
    // third-person, hood, top, and round again.
    void Update() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
