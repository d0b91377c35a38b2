#pragma once
// A text label. The component's enabled flag shows and hides it (a text input's placeholder is a label
// enabled exactly while the input is empty); the renderer draws enabled labels of active entities in the
// rectangle of their RectTransform.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiEnum.h"

namespace th {

class TypeRegistry;

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
inline constexpr std::array<const char*, 9> kTextAlignmentNames = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};

template <>
struct FieldTraits<TextAlignment> {
    static std::string Name() { return "text alignment"; }
    static Json ToJson(const TextAlignment& v) {
        return EnumNameToJson(static_cast<int>(v), kTextAlignmentNames);
    }
    static void FromJson(TextAlignment& v, const Json& j, RefResolver&) {
        v = static_cast<TextAlignment>(ReadEnumByName(j, kTextAlignmentNames));
    }
};

class Text : public Component {
public:
    // UTF-8.
    std::string text;
    Color color{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
    // Reference pixels.
    int32_t fontSize = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    // Labels let the pointer through to what lies below unless this is set.
    bool raycastTarget = false;

    bool TakesPointer() const override { return raycastTarget; }

    static void Register(TypeRegistry& types);
};

}  // namespace th
