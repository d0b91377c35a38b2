#pragma once
// The renderer's component types: lenses, lights, materials, mesh renderers, particle emitters, the
// atmosphere.

namespace th {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& types);

}  // namespace th
