#pragma once
// A light. Its enabled flag switches it (the truck's headlights are switched this way).

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class TypeRegistry;

enum class LightType : int32_t { Directional = 0, Spot = 1, Point = 2 };

template <>
struct EnumNames<LightType> {
    static constexpr EnumEntry kEntries[] = {EnumEntry::Of("Directional", LightType::Directional),
                                             EnumEntry::Of("Spot", LightType::Spot),
                                             EnumEntry::Of("Point", LightType::Point)};
    static constexpr bool kDumpedByName = false;
};

class Light : public Component {
public:
    // "lightType" in scene files ("type" names the component there): 0 directional, 1 spot, 2 point.
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1;
    // Metres (spot and point).
    float range = 10;
    // Full cone angle in degrees (spot).
    float spotAngle = 30;
    bool shadows = false;

    static void Register(TypeRegistry& types);
};

}  // namespace th
