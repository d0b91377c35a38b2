#pragma once
// Says on the result panels how the run went: on the game-over panel why it was lost (the clock, the fuel
// or the water, in the order the run controller checks them), on the finish panel the time that was
// left, how many logs were still on the trailer and both time bonuses (the panel has a row for the first
// only, so without the second its total would not add up). While the truck lies on its side it also tells the
// player how to start again.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Text;
class CanvasControl;

class RunOutcome : public Component {
public:
    Ref<Text> LossReasonText;
    Ref<Text> FinishSummaryText;
    // Shown while the truck is overturned and the run goes on; optional.
    Ref<Entity> OverturnedHint;

    void Update() override;

    // The reason a lost run shows, by what the run controller saw: time first, then fuel, then water.
    static std::string LossReason(float secondsLeft, float fuelLeft, bool inWater);
    // "0:48 to spare, 15 of 15 logs, time bonuses +500 and +250."
    static std::string FinishSummary(float secondsLeft, int logsAboard, int logsLoaded, int firstBonus,
                                     int secondBonus);

    static void Register(TypeRegistry& types);

private:
    bool lossShown_ = false;
    bool finishShown_ = false;
    float tippedFor_ = 0;
};

}  // namespace th
