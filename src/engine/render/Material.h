#pragma once
// A shared material. It lives on an entity of its own (by convention under "Materials/"); every mesh
// renderer that refers to it draws with its colour, so one change shows on all of them at once.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class Material : public Component {
public:
    Color color = Color::White();
    // Light the surface gives off by itself (the delivery zone's light glows).
    float emission = 0;
    bool transparent = false;

    static void Register(TypeRegistry& types);
};

}  // namespace th
