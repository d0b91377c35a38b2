#include "engine/render/MeshRenderer.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void MeshRenderer::Register(TypeRegistry& types) {
    types.Register<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("color", &MeshRenderer::color)
        .Field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace th
