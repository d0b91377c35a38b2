#pragma once
// The menu's loading screen. Only its two process-wide values are here so far: a mission's exit buttons
// set them so that the menu opens with its loading bar running from empty.

#include "engine/core/Component.h"

namespace th {

class TypeRegistry;

class Loading : public Component {
  public:
    // The bar is filling; cleared when it is full.
    static bool isloading;
    // How full the bar is, 0 to 100.
    static float fillCount;

    static void Register(TypeRegistry& types);
};

}  // namespace th
