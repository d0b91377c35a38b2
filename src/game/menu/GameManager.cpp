#include "game/menu/GameManager.h"

#include <algorithm>
#include <climits>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Lens.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/menu/CarSelect.h"
#include "game/state/Keys.h"

namespace th {

namespace {

void Show(const Ref<Entity>& e, bool shown) {
    if (Entity* p = e.Get()) p->SetActive(shown);
}

// Counters stop at the top of their range instead of wrapping to negative.
int32_t Raised(int32_t v) {
    return v == INT32_MAX ? v : v + 1;
}

}  // namespace

void GameManager::Start() {
    if (!HasCars()) {
        LogError("GameManager: the truck list 'Car' is empty; the garage shows no truck");
        return;
    }
    int32_t selected = SelectedCar();
    SpawnNum = selected;
    int32_t money = PrefStore::Of(engine()).GetInt(keys::kDolar);
    ShowMoney(DolarInfo, money);
    ShowMoney(GirisDolar, money);
    ActiveCar = SpawnCar(selected, SpawnPoint);
    Show(ActiveCar, false);
    IntroCar = SpawnCar(selected, IntroSpawnPoint);
    carInfo();
}

void GameManager::Update() {
    PrefStore& prefs = PrefStore::Of(engine());
    int32_t money = prefs.GetInt(keys::kDolar);
    if (money < 0) {
        prefs.SetInt(keys::kDolar, 0);
        ShowMoney(GirisDolar, 0);
        // The garage label was set from the negative amount at scene start; a player expects the two
        // money displays to agree, so it follows the rewrite as well.
        ShowMoney(DolarInfo, 0);
    } else {
        ShowMoney(GirisDolar, money);
        // The shop's amount follows the balance too: the welcome gift and the social rewards pay in
        // while the menu is open, and "SHOP $" must not go on showing what the player had before.
        ShowMoney(DolarInfo, money);
    }
}

void GameManager::carInfo() {
    CarSelect* t = Browsed();
    if (!t) return;
    std::string name = CarName(SpawnNum);
    if (t->CarIndexNum != 0) {
        Show(OzelDolar, true);
        if (Text* label = carprice.Get()) label->text = std::to_string(t->carprice);
    } else {
        // The free truck is owned from the first time it is shown.
        int32_t markIndex = CarIndex(PrefStore::Of(engine()).GetInt(keys::kActiveCarNum));
        PrefStore::Of(engine()).SetString(CarName(markIndex), name);
        Show(OzelDolar, false);
        if (Text* label = carprice.Get()) label->text = "";
    }
    bool owned = Owned(name);
    Show(Lock, !owned);
    Show(Play, owned);
    if (Text* label = CarInfoname.Get()) label->text = t->carname;
    if (Image* bar = MotorBar.Get()) bar->SetFillAmount(t->Motor / MaxBar);
    if (Image* bar = AccellerationBar.Get()) bar->SetFillAmount(t->Acceleration / MaxBar);
    if (Image* bar = BrakeBar.Get()) bar->SetFillAmount(t->Brake / MaxBar);
}

void GameManager::RightButton() {
    if (!HasCars()) return;
    SpawnNum = CarIndex(SpawnNum) + 1;
    if (SpawnNum >= static_cast<int32_t>(Car.size())) SpawnNum = 0;
    DestroyCars();
    ActiveCar = SpawnCar(SpawnNum, SpawnPoint);
    IntroCar = SpawnCar(SelectedCar(), IntroSpawnPoint);
    Show(IntroCar, false);
    carInfo();
}

void GameManager::LeftButton() {
    if (!HasCars()) return;
    SpawnNum = CarIndex(SpawnNum) - 1;
    if (SpawnNum < 0) SpawnNum = static_cast<int32_t>(Car.size()) - 1;
    DestroyCars();
    ActiveCar = SpawnCar(SpawnNum, SpawnPoint);
    IntroCar = SpawnCar(SelectedCar(), IntroSpawnPoint);
    Show(IntroCar, false);
    carInfo();
}

void GameManager::BuyButton() {
    CarSelect* t = Browsed();
    if (!t) return;
    PrefStore& prefs = PrefStore::Of(engine());
    int32_t money = prefs.GetInt(keys::kDolar);
    if (money < t->carprice) {
        Show(ParaButton, false);
        Show(WarningPanel, true);
        return;
    }
    // money >= price, so the difference cannot overflow unless the price is negative; a designer's
    // negative price would pay the player, and is kept within the integer range.
    int64_t left = static_cast<int64_t>(money) - t->carprice;
    int32_t stored = static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX));
    prefs.SetInt(keys::kDolar, stored);
    ShowMoney(DolarInfo, stored);
    std::string name = CarName(SpawnNum);
    prefs.SetString(name, name);
    Show(Play, true);
    Show(Lock, false);
    prefs.SetInt(keys::kHowMayBuying, Raised(prefs.GetInt(keys::kHowMayBuying)));
    prefs.SetInt(keys::kOwnTruckNum, Raised(prefs.GetInt(keys::kOwnTruckNum)));
}

void GameManager::SelectButton() {
    CarSelect* t = Browsed();
    if (!t) return;
    PrefStore::Of(engine()).SetInt(keys::kSelectedCarNum, t->CarIndexNum);
    DestroyCars();
    ActiveCar = SpawnCar(SpawnNum, SpawnPoint);
    IntroCar = SpawnCar(SelectedCar(), IntroSpawnPoint);
    Show(IntroCamera, true);
    Show(SelectCamera, false);
    Show(Garaj, false);
    Show(Giris, true);
    Show(ArabaSecPanel, false);
    Show(EnteringPanel, true);
    Show(ActiveCar, false);
    Show(IntroCar, true);
}

void GameManager::GrajButton() {
    Show(EnteringPanel, false);
    Show(ArabaSecPanel, true);
    carInfo();
    Show(Garaj, true);
    Show(ActiveCar, true);
    Show(SelectCamera, true);
    Show(Giris, false);
    Show(IntroCar, false);
    Show(IntroCamera, false);
}

void GameManager::CarGeriButton() {
    Show(EnteringPanel, true);
    Show(IntroCar, true);
    Show(IntroCamera, true);
    Show(Giris, true);
    Show(ArabaSecPanel, false);
    Show(ActiveCar, false);
    Show(SelectCamera, false);
    Show(Garaj, false);
}

void GameManager::CarselectShopButton() {
    Show(ShopPanel, true);
    Show(ArabaSecPanel, false);
}

void GameManager::ShopButton() {
    Show(ShopPanel, true);
    Show(EnteringPanel, false);
    Show(ArabaSecPanel, false);
    Show(MissionPanel, false);
    Show(Garaj, false);
    Show(Giris, false);
}

void GameManager::ShopGeriButton() {
    Show(EnteringPanel, true);
    Show(IntroCamera, true);
    Show(Giris, true);
    Show(IntroCar, true);
    Show(ShopPanel, false);
    Show(SelectCamera, false);
    Show(Garaj, false);
    Show(ActiveCar, false);
}

void GameManager::WarningPanelClose() {
    Show(ParaButton, true);
    Show(WarningPanel, false);
}

void GameManager::JobsButton() {
    Show(MissionPanel, true);
    Show(EnteringPanel, false);
}

void GameManager::MissionGeriButton() {
    Show(EnteringPanel, true);
    Show(IntroCamera, true);
    Show(MissionPanel, false);
    Show(SelectCamera, false);
}

void GameManager::GiftButton() {
    Show(GiftPanel, true);
    Show(EnteringPanel, false);
}

void GameManager::GiftCloseButton() {
    Show(EnteringPanel, true);
    Show(GiftPanel, false);
}

void GameManager::CompanyPanelOpenButton() {
    Show(CompanyInputPanel, true);
}

int32_t GameManager::CarIndex(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < Car.size() ? index : 0;
}

int32_t GameManager::SelectedCar() const {
    return CarIndex(PrefStore::Of(engine()).GetInt(keys::kSelectedCarNum));
}

Ref<Entity> GameManager::SpawnCar(int32_t index, const Ref<Entity>& at) {
    if (!HasCars()) return {};
    Entity& car = scene().Instantiate(Car[CarIndex(index)]);
    if (Entity* point = at.Get()) {
        // The copy stands on its spawn point and goes where the point goes (the garage's display stand
        // turns when the player drags the truck round), keeping its template's rotation on the stand.
        Quat rotation = car.transform().localRotation();
        car.transform().SetParent(&point->transform(), false);
        car.transform().SetLocalPosition(Vec3::Zero());
        car.transform().SetLocalRotation(rotation);
    }
    // The garage's copies are on show: the menu's keys and touches must not drive them off their stands,
    // they stand still and turn with their stand instead of being pushed about by physics, and the camera
    // a truck brings along for its runs must not take the view from the set's camera.
    for (VehicleController* controller : car.GetComponentsInChildren<VehicleController>(true))
        controller->inputEnabled = false;
    for (Rigidbody* body : car.GetComponentsInChildren<Rigidbody>(true)) body->isKinematic = true;
    for (Lens* lens : car.GetComponentsInChildren<Lens>(true)) lens->SetEnabled(false);
    return RefTo(&car);
}

void GameManager::DestroyCars() {
    if (Entity* e = ActiveCar.Get()) scene().Destroy(*e);
    if (Entity* e = IntroCar.Get()) scene().Destroy(*e);
}

CarSelect* GameManager::Browsed() const {
    Entity* car = ActiveCar.Get();
    if (!car) return nullptr;
    if (auto* record = car->GetComponent<CarSelect>()) return record;
    return car->GetComponentInChildren<CarSelect>(true);
}

std::string GameManager::CarName(int32_t index) {
    if (!HasCars()) return "";
    return engine().library().TemplateEntityName(Car[CarIndex(index)]);
}

bool GameManager::Owned(const std::string& name) const {
    return PrefStore::Of(engine()).GetString(name) == name;
}

void GameManager::ShowMoney(const Ref<Text>& label, int32_t money) const {
    if (Text* t = label.Get()) t->text = std::to_string(money);
}

bool GameManager::HasCars() const {
    return !Car.empty();
}

void GameManager::Register(TypeRegistry& types) {
    types
        .Register<GameManager>("GameManager")
        // Two garages would each place their trucks and write over each other's money labels.
        .SingleInScene()
        .Field("carprice", &GameManager::carprice)
        .Field("CarInfoname", &GameManager::CarInfoname)
        .Field("MotorBar", &GameManager::MotorBar)
        .Field("AccellerationBar", &GameManager::AccellerationBar)
        .Field("BrakeBar", &GameManager::BrakeBar)
        .State("MaxBar", &GameManager::MaxBar)
        .Field("OzelDolar", &GameManager::OzelDolar)
        .Field("Play", &GameManager::Play)
        .Field("Lock", &GameManager::Lock)
        .Field("DolarInfo", &GameManager::DolarInfo)
        .Field("ParaButton", &GameManager::ParaButton)
        .Field("WarningPanel", &GameManager::WarningPanel)
        .Field("GirisDolar", &GameManager::GirisDolar)
        .Field("EnteringPanel", &GameManager::EnteringPanel)
        .Field("ShopPanel", &GameManager::ShopPanel)
        .Field("ArabaSecPanel", &GameManager::ArabaSecPanel)
        .Field("MissionPanel", &GameManager::MissionPanel)
        .Field("GiftPanel", &GameManager::GiftPanel)
        .Field("CompanyInputPanel", &GameManager::CompanyInputPanel)
        .Field("Garaj", &GameManager::Garaj)
        .Field("Giris", &GameManager::Giris)
        .Field("IntroCamera", &GameManager::IntroCamera)
        .Field("SelectCamera", &GameManager::SelectCamera)
        .Field("SpawnPoint", &GameManager::SpawnPoint)
        .Field("IntroSpawnPoint", &GameManager::IntroSpawnPoint)
        .Field("Car", &GameManager::Car)
        .State("ActiveCar", &GameManager::ActiveCar)
        .State("IntroCar", &GameManager::IntroCar)
        .State("SpawnNum", &GameManager::SpawnNum)
        .Op("RightButton", &GameManager::RightButton)
        .Op("LeftButton", &GameManager::LeftButton)
        .Op("BuyButton", &GameManager::BuyButton)
        .Op("SelectButton", &GameManager::SelectButton)
        .Op("GrajButton", &GameManager::GrajButton)
        .Op("CarGeriButton", &GameManager::CarGeriButton)
        .Op("CarselectShopButton", &GameManager::CarselectShopButton)
        .Op("ShopButton", &GameManager::ShopButton)
        .Op("ShopGeriButton", &GameManager::ShopGeriButton)
        .Op("WarningPanelClose", &GameManager::WarningPanelClose)
        .Op("JobsButton", &GameManager::JobsButton)
        .Op("MissionGeriButton", &GameManager::MissionGeriButton)
        .Op("GiftButton", &GameManager::GiftButton)
        .Op("GiftCloseButton", &GameManager::GiftCloseButton)
        .Op("CompanyPanelOpenButton", &GameManager::CompanyPanelOpenButton)
        .Op("carInfo", &GameManager::carInfo);
}

}  // namespace th
