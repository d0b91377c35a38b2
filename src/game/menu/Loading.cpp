#include "game/menu/Loading.h"

#include "engine/core/TypeRegistry.h"

namespace th {

bool Loading::isloading = true;
float Loading::fillCount = 0;

void Loading::Register(TypeRegistry& types) {
    types.Register<Loading>("Loading")
        .Static("isloading", &Loading::isloading)
        .Static("fillCount", &Loading::fillCount);
}

}  // namespace th
