#pragma once
// A turntable: keeps its entity turning about its own vertical axis at a fixed rate, without input (a
// camera pivot or a display stand). A positive rate turns it clockwise seen from above; it stands still
// while the time scale is 0.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class RotateCamera : public Component {
public:
    // Degrees per second.
    int32_t hız = 0;

    void Update() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
