/*
 * Registers a material's colour, emission and transparency by name; the Describe callback writes
 * out the colour alone, as JSON.
 */
#include "engine/render/Material.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void Material::Register(TypeRegistry& types) {
    types.Register<Material>("Material")
        .Field("color", &Material::color)
        .Field("emission", &Material::emission)
        .Field("transparent", &Material::transparent)
        .Describe([](const Material& m, Json& j) { j["color"] = FieldTraits<Color>::ToJson(m.color); });
}

}  // namespace th
