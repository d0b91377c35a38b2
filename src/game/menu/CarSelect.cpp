/*
 * Binds each value of the truck record to a field name in the type registry; it holds no logic,
 * and GameManager reads the members directly.
 */
#include "game/menu/CarSelect.h"

#include "engine/core/TypeRegistry.h"

namespace th {

void CarSelect::Register(TypeRegistry& types) {
    types.Register<CarSelect>("CarSelect")
        .Field("carprice", &CarSelect::carprice)
        .Field("carname", &CarSelect::carname)
        .Field("Motor", &CarSelect::Motor)
        .Field("Acceleration", &CarSelect::Acceleration)
        .Field("Brake", &CarSelect::Brake)
        .Field("CarIndexNum", &CarSelect::CarIndexNum);
}

}  // namespace th
