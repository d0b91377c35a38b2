#pragma once
// The profile panel: the company's names and figures, refreshed from the store every frame, and a
// progress update sent to the registration service each time the panel is closed. The component sits
// on an entity that stays active while the panel is hidden, so that the update's outcome is logged.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace th {

class Text;
class TypeRegistry;

class EnterCompInput : public Component {
public:
    // The profile panel itself.
    Ref<Entity> CompanyValuePanel;
    Ref<Text> CompanyName;
    Ref<Text> Drivername;
    Ref<Text> Level;
    Ref<Text> TruckNum;
    Ref<Text> Income;
    Ref<Text> CompanyValue;

    void Update() override;
    void CloseButton();
    // Sends the progress update built from the saved values and logs its outcome.
    Routine Guncelle();

    static void Register(TypeRegistry& types);
};

}  // namespace th
