/*
 * Limits an image's fill amount and registers its fields, with fillAmount as a property so that
 * loaded values pass through the same limit as SetFillAmount.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace th {

void Image::SetFillAmount(float amount) {
    // NaN is caught first because it compares false with everything, so a clamp need not bring it
    // into range; 1.5 becomes 1.
    fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

void Image::Register(TypeRegistry& types) {
    types.Register<Image>("Image")
        .Field("color", &Image::color)
        .Field("texture", &Image::texture)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("raycastTarget", &Image::raycastTarget)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Op("SetFillAmount", &Image::SetFillAmount)
        .Describe([](const Image& i, Json& j) {
            j["fill"] = FloatToJson(i.fillAmount());
            j["color"] = FieldTraits<Color>::ToJson(i.color);
        });
}

}  // namespace th
