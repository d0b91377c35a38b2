#pragma once
// The company sign-up panel. Its create button checks that both names are filled in, saves them,
// reports the new player to the registration service (fire-and-forget: the answer is only logged) and
// moves on to the welcome gift, or to the main panel if the gift was already taken.
//
// An input counts as empty while its placeholder label is enabled (the input field keeps the
// placeholder enabled exactly while it is empty). The component sits on an entity that stays active
// after the panel closes, so that the report's outcome is still logged.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace th {

class Text;
class TypeRegistry;

class CmpnyDrvr : public Component {
public:
    Ref<Entity> EnteringPanel;
    // The sign-up panel itself.
    Ref<Entity> CompanyPanel;
    Ref<Entity> CompanyGiftPanel;
    Ref<Entity> ParaPanel;
    // The texts typed into the two inputs.
    Ref<Text> driverName;
    Ref<Text> companyName;
    Ref<Text> driverPlaceHolder;
    Ref<Text> companyPlaceHolder;
    // The prompt that asks for both names.
    Ref<Entity> TakeInput;

    void CreateButton();
    void TakeInputClose();
    // Finishes the sign-up on screen.
    void cagır();
    // Sends the sign-up request built from the saved values and logs its outcome.
    Routine KayıtOl();

    static void Register(TypeRegistry& types);
};

}  // namespace th
