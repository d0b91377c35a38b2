#pragma once
// On each water zone (a trigger): the truck driving in loses the run (the run controller shows the
// result 2 s later, unless the run has already ended).

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class waterGameOver : public Component {
public:
    void OnTriggerEnter(Collider& other) override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
