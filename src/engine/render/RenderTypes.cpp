/*
 * Hands one type registry to the static Register function of the renderer's classes in turn; a new
 * component type of the renderer needs its own line here.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Lens.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"

namespace th {

void RegisterRenderTypes(TypeRegistry& types) {
    Atmosphere::Register(types);
    Lens::Register(types);
    Light::Register(types);
    Material::Register(types);
    MeshRenderer::Register(types);
    ParticleEmitter::Register(types);
}

}  // namespace th
