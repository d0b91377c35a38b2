#pragma once
// The touch drag pad of the run screen: pointer drags that begin on its area turn the orbit of the
// scene's TruckCam. It looks the rig up once, 2 s after the scene starts (by then the level setup has
// placed the truck with its rig); before that only a rig wired in the scene is driven.

#include "engine/core/Component.h"

namespace th {

class TruckCam;
class TypeRegistry;
struct PointerEventData;

class Halvor_MobileUIDrag2 : public Component {
public:
    // True from a drag event until the end of that drag; nothing reads it.
    bool isPressing = false;
    // The rig that receives the drags; replaced by the lookup 2 s after the scene starts.
    Ref<TruckCam> halvorcamera;

    void Start() override;
    void OnPointerDrag(const PointerEventData& data) override { OnDrag(data); }
    void OnPointerEndDrag(const PointerEventData& data) override { OnEndDrag(data); }

    // Each pointer movement of a drag that began on the pad.
    void OnDrag(const PointerEventData& data);
    // The end of that drag.
    void OnEndDrag(const PointerEventData& data);
    // The lookup: the first active TruckCam of the scene, or none. Never a Halvor_Camera2.
    void cagır();

    static void Register(TypeRegistry& types);
};

}  // namespace th
