#pragma once
// The garage controller, hub of the menu scene: the truck catalogue, the money display, buying and
// selecting trucks, and the navigation between the main panel and its sub-panels. Two 3D sets stand in
// the scene: the entrance set (Giris, IntroCamera) with the truck selected for runs, and the garage set
// (Garaj, SelectCamera) where the player browses the catalogue one truck at a time.
//
// A truck is owned when the store holds its template entity's name under that same name. The saved
// selection "SelectedCarNum" indexes `Car`; a value that does not (the catalogue shrank, or a damaged
// save) shows the first truck without rewriting the saved value.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class CarSelect;
class Image;
class Text;

class GameManager : public Component {
public:
    // Truck selection panel.
    Ref<Text> carprice;
    Ref<Text> CarInfoname;
    Ref<Image> MotorBar;
    Ref<Image> AccellerationBar;
    Ref<Image> BrakeBar;
    // Full-scale rating of the bars.
    float MaxBar = 100;
    // Price tag, shown for priced trucks only.
    Ref<Entity> OzelDolar;
    // Shown while the browsed truck is owned (holds the select control) / not owned (holds the buy control).
    Ref<Entity> Play;
    Ref<Entity> Lock;
    // Money in the garage and the shop; refreshed at scene start and after a purchase.
    Ref<Text> DolarInfo;
    Ref<Entity> ParaButton;
    Ref<Entity> WarningPanel;
    // Money on the main panel; refreshed every frame.
    Ref<Text> GirisDolar;
    Ref<Entity> EnteringPanel;
    Ref<Entity> ShopPanel;
    Ref<Entity> ArabaSecPanel;
    Ref<Entity> MissionPanel;
    Ref<Entity> GiftPanel;
    Ref<Entity> CompanyInputPanel;
    Ref<Entity> Garaj;
    Ref<Entity> Giris;
    Ref<Entity> IntroCamera;
    Ref<Entity> SelectCamera;
    Ref<Entity> SpawnPoint;
    Ref<Entity> IntroSpawnPoint;
    // The catalogue, in CarIndexNum order; the first truck is the free one.
    std::vector<TemplateRef> Car;

    // The browsed truck in the garage set and the selected truck in the entrance set.
    Ref<Entity> ActiveCar;
    Ref<Entity> IntroCar;
    // Index in `Car` of the browsed truck. A script may set it to anything: every use goes through
    // CarIndex, as saved indexes do.
    int32_t SpawnNum = 0;

    void Start() override;
    // Money refresh; also rewrites a negative balance as 0.
    void Update() override;

    void RightButton();
    void LeftButton();
    void BuyButton();
    void SelectButton();
    void GrajButton();
    void CarGeriButton();
    void CarselectShopButton();
    void ShopButton();
    void ShopGeriButton();
    void WarningPanelClose();
    void JobsButton();
    void MissionGeriButton();
    void GiftButton();
    void GiftCloseButton();
    void CompanyPanelOpenButton();
    // Refreshes the truck selection panel from the browsed truck.
    void carInfo();

    static void Register(TypeRegistry& types);

private:
    // `index` if it indexes `Car`, else 0 (the first truck). For saved indexes and SpawnNum alike.
    int32_t CarIndex(int32_t index) const;
    int32_t SelectedCar() const;
    // A copy of Car[CarIndex(index)] standing at the position of `at`, keeping the template's rotation;
    // its controls take no input and its own lenses stay off. None when the list is empty.
    Ref<Entity> SpawnCar(int32_t index, const Ref<Entity>& at);
    void DestroyCars();
    // The record of the browsed truck, read from its instance in the garage set.
    CarSelect* Browsed() const;
    // The ownership key of Car[CarIndex(index)]; "" when the list is empty.
    std::string CarName(int32_t index);
    bool Owned(const std::string& name) const;
    void ShowMoney(const Ref<Text>& label, int32_t money) const;
    bool HasCars() const;
};

}  // namespace th
