/*
 * Polls the run controller each frame and fills in the result texts once it reports a loss or a
 * delivery. Each text has its own flag, so it is worked out a single time and keeps the values of
 * that first frame. The finish line combines the trailer's cargo list with amounts read back from
 * the controller's own labels. The overturned hint runs on a separate timer that needs the run to
 * be still going.
 */
#include "game/run/RunOutcome.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/CargoBed.h"
#include "game/run/CanvasControl.h"
#include "game/state/Keys.h"

namespace th {

namespace {

// Logs of the trailer's load that still lie on its bed (riding along or come to rest there).
void CountLogs(const Scene& scene, int& aboard, int& loaded) {
    // Zeroed first, so a missing trailer or one without a CargoBed reports 0 of 0 logs.
    aboard = loaded = 0;
    Entity* trailer = scene.FindWithTag(tags::kVagon);
    const CargoBed* bed = trailer ? trailer->GetComponent<CargoBed>() : nullptr;
    if (!bed) return;
    // Entries whose reference is empty count here but are skipped below, so such a log is loaded
    // but not aboard.
    loaded = int(bed->cargo.size());
    const Transform& t = trailer->transform();
    Vec3 half = bed->bedSize * 0.5f;
    for (const auto& log : bed->cargo) {
        if (!log) continue;
        // In the trailer's own space the box test holds whatever its heading or tilt. A log's
        // position decides, not its full length, and the height gets 0.5 extra: a bed 1 high
        // accepts logs up to 1 above or below its centre.
        Vec3 local = t.InverseTransformPoint(log->transform().position()) - bed->bedCenter;
        if (std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y + 0.5f &&
            std::fabs(local.z) <= half.z)
            ++aboard;
    }
}

// The amount a payout label shows ("+20000"), 0 when it shows none.
int64_t LabelAmount(const Ref<Text>& label) {
    // from_chars takes no leading plus sign, so one is skipped. The whole text must then be a
    // number: "+500" gives 500, while "+500 $" or an empty label gives 0.
    const Text* t = label.Get();
    if (!t) return 0;
    int64_t v = 0;
    const std::string& s = t->text;
    const char* first = s.data() + (s.rfind('+', 0) == 0 ? 1 : 0);
    auto [end, error] = std::from_chars(first, s.data() + s.size(), v);
    return error == std::errc() && end == s.data() + s.size() ? v : 0;
}

}  // namespace

std::string RunOutcome::LossReason(float secondsLeft, float fuelLeft, bool inWater) {
    // The order decides when several causes hold at once: an empty tank in the water is reported
    // as the tank.
    if (secondsLeft <= 0) return "Time ran out before the logs were delivered.";
    if (fuelLeft <= 0) return "The tank ran dry before the delivery zone.";
    if (inWater) return "The truck drove into the water.";
    return "The run was lost.";
}

std::string RunOutcome::FinishSummary(float secondsLeft, int logsAboard, int logsLoaded, int firstBonus,
                                      int secondBonus) {
    // Fractions are cut off, so 125.9 s shows as "2:05"; negative, infinite or NaN times show as
    // "0:00", which also keeps the conversion to int defined.
    int s = secondsLeft > 0 && std::isfinite(secondsLeft) ? int(secondsLeft) : 0;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d:%02d to spare, %d of %d logs, time bonuses +%d and +%d.", s / 60,
                  s % 60, logsAboard, logsLoaded, firstBonus, secondBonus);
    return buf;
}

void RunOutcome::Update() {
    const CanvasControl* control = scene().FindObjectOfType<CanvasControl>();
    if (!control) return;
    if (control->IsLost() && !lossShown_) {
        lossShown_ = true;
        if (Text* t = LossReasonText.Get())
            t->text = LossReason(CanvasControl::currentTime, control->FuelCount, CanvasControl::aracTersmi);
    }
    if (control->IsDelivered() && !finishShown_) {
        finishShown_ = true;
        int aboard = 0, loaded = 0;
        CountLogs(scene(), aboard, loaded);
        // The second bonus has no label: it is what the total holds beyond the cargo and the first.
        int64_t first = LabelAmount(control->TimePrice);
        // With a total of 20750, cargo of 20000 and a first bonus of 500, the second bonus is 250.
        int64_t second = LabelAmount(control->ToplamDolar) - LabelAmount(control->WoodPrice) - first;
        if (Text* t = FinishSummaryText.Get())
            t->text = FinishSummary(CanvasControl::currentTime, aboard, loaded, int(first), int(second));
    }
    if (Entity* hint = OverturnedHint.Get()) {
        // On its side for more than two seconds of a run that goes on: the truck cannot get up by itself.
        Entity* truck = scene().FindWithTag(tags::kVehicle);
        // The up vector's y is the cosine of the tilt, so 0.35 is passed at about 70 degrees from
        // upright.
        bool over =
            truck && truck->transform().up().y < 0.35f && !control->IsLost() && !control->IsDelivered();
        // One frame upright, or the end of the run, resets the timer, so short tips never add up
        // and the hint hides again at once.
        tippedFor_ = over ? tippedFor_ + engine().time().deltaTime : 0;
        bool show = tippedFor_ > 2;
        if (hint->activeSelf() != show) hint->SetActive(show);
    }
}

void RunOutcome::Register(TypeRegistry& types) {
    types.Register<RunOutcome>("RunOutcome")
        .Field("LossReasonText", &RunOutcome::LossReasonText)
        .Field("FinishSummaryText", &RunOutcome::FinishSummaryText)
        .Field("OverturnedHint", &RunOutcome::OverturnedHint);
}

}  // namespace th
