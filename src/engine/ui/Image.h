#pragma once
// A coloured rectangle, optionally textured, drawn partly by its fill amount (a gauge, a loading bar, a
// rating bar). The fill amount is kept within 0..1 on every write, so a value above the maximum shows a
// full bar and a negative one an empty bar.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class TypeRegistry;

// How the fill amount cuts the image: from the left (origin 0) or right (1), from the bottom (0) or top
// (1), or as a sweep around the centre starting at the top (origin 0) or bottom (1).
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
    static constexpr EnumEntry kEntries[] = {EnumEntry::Of("Horizontal", FillMethod::Horizontal),
                                             EnumEntry::Of("Vertical", FillMethod::Vertical),
                                             EnumEntry::Of("Radial360", FillMethod::Radial360)};
    static constexpr bool kDumpedByName = true;
};

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    // Name of a texture ("" = plain colour); a render texture of a lens with the same target name also
    // shows here.
    std::string texture;
    FillMethod fillMethod = FillMethod::Horizontal;
    int32_t fillOrigin = 0;
    bool fillClockwise = true;
    // Images stop the pointer (and hand its events to the widget they belong to) unless this is cleared.
    bool raycastTarget = true;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; not-a-number reads as 0.
    void SetFillAmount(float amount);

    bool TakesPointer() const override { return raycastTarget; }

    static void Register(TypeRegistry& types);

private:
    float fillAmount_ = 1;
};

}  // namespace th
