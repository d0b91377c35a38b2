#include "engine/render/Light.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void Light::Register(TypeRegistry& types) {
    types
        .Register<Light>("Light")
        // Not "type": that key names the component type in scene files.
        .Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows)
        .Describe([](const Light& l, Json& j) { j["enabled"] = l.enabled(); });
}

}  // namespace th
