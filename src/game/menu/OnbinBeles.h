#pragma once
// The welcome gift: after the first sign-up the player presses the gift panel's start button and the
// balance becomes 10000 dollars (replaced, not increased), once per installation in normal play.

#include "engine/core/Component.h"

namespace th {

class Text;
class TypeRegistry;

class OnbinBeles : public Component {
public:
    Ref<Entity> EnteringPanel;
    // The welcome-gift panel itself.
    Ref<Entity> CompanyGiftPanel;
    Ref<Entity> ParaPanel;
    // Shows the money.
    Ref<Text> Dolar;

    void StartGameBUtton();

    static void Register(TypeRegistry& types);
};

}  // namespace th
