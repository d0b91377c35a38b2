/*
 * Handles the button that ends the gift step: it stores the starting balance, swaps the panels and
 * marks the gift as taken.
 */
#include "game/menu/OnbinBeles.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Text.h"
#include "game/state/Keys.h"

namespace th {

namespace {

constexpr int32_t kWelcomeGift = 10000;
// The value "isGiftGiven" takes once the gift has been taken.
constexpr int32_t kGiftTaken = 2;

void Show(const Ref<Entity>& e, bool shown) {
    if (Entity* p = e.Get()) p->SetActive(shown);
}

}  // namespace

void OnbinBeles::StartGameBUtton() {
    PrefStore& prefs = PrefStore::Of(engine());
    // Sets the balance rather than adding to it, so a repeated press gives 10000 again, not 20000,
    // and discards anything earned since.
    prefs.SetInt(keys::kDolar, kWelcomeGift);
    Show(CompanyGiftPanel, false);
    Show(EnteringPanel, true);
    Show(ParaPanel, true);
    if (Text* label = Dolar.Get()) label->text = std::to_string(prefs.GetInt(keys::kDolar));
    // Loading returns a player to the gift panel while this flag is 0.
    prefs.SetInt(keys::kIsGiftGiven, kGiftTaken);
}

void OnbinBeles::Register(TypeRegistry& types) {
    types.Register<OnbinBeles>("OnbinBeles")
        .Field("EnteringPanel", &OnbinBeles::EnteringPanel)
        .Field("CompanyGiftPanel", &OnbinBeles::CompanyGiftPanel)
        .Field("ParaPanel", &OnbinBeles::ParaPanel)
        .Field("Dolar", &OnbinBeles::Dolar)
        .Op("StartGameBUtton", &OnbinBeles::StartGameBUtton);
}

}  // namespace th
