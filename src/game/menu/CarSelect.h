#pragma once
// The truck record on each truck template: price, display name and three ratings. No behaviour; the
// garage (GameManager) reads it from the instance it shows. CarIndexNum is the truck's place in every
// truck list, so it doubles as the saved selection; 0 is the free starter truck.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class CarSelect : public Component {
public:
    // Dollars; neither shown nor charged for the free truck.
    int32_t carprice = 0;
    std::string carname;
    // Ratings on a 0 to 100 scale.
    float Motor = 0;
    float Acceleration = 0;
    float Brake = 0;
    int32_t CarIndexNum = 0;

    static void Register(TypeRegistry& types);
};

}  // namespace th
