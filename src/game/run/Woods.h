#pragma once
// On every cargo log (with a trigger collider): a log that touches the ground is removed 5 s after
// its first contact, also if it has been lifted off the ground again in the meantime.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Woods : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    // Delayed call: destroys the log's entity.
    void cagır();

    static void Register(TypeRegistry& types);
};

}  // namespace th
