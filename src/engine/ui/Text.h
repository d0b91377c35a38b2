#pragma once
// A text label. The component's enabled flag shows and hides it (a text input's placeholder is a label
// enabled exactly while the input is empty); the renderer draws enabled labels of active entities in the
// rectangle of their RectTransform.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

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

template <>
struct EnumNames<TextAlignment> {
    using A = TextAlignment;
    static constexpr EnumEntry kEntries[] = {
        EnumEntry::Of("UpperLeft", A::UpperLeft),       EnumEntry::Of("UpperCenter", A::UpperCenter),
        EnumEntry::Of("UpperRight", A::UpperRight),     EnumEntry::Of("MiddleLeft", A::MiddleLeft),
        EnumEntry::Of("MiddleCenter", A::MiddleCenter), EnumEntry::Of("MiddleRight", A::MiddleRight),
        EnumEntry::Of("LowerLeft", A::LowerLeft),       EnumEntry::Of("LowerCenter", A::LowerCenter),
        EnumEntry::Of("LowerRight", A::LowerRight)};
    static constexpr bool kDumpedByName = true;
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
