/*
 * Drives the menu's truck garage through scene files and button presses, then compares labels,
 * panels and trucks with the saved preferences. A typical test seeds money, ownership or a
 * selection, loads a garage scene, opens the garage, browses with the arrows and then buys or
 * selects. GameManager holds the browsed index in SpawnNum and keeps two truck instances:
 * ActiveCar, the browsed truck in the garage set, and IntroCar, the selected truck in the entrance
 * set. Preferences outlive a scene load, so they carry state from one visit to the next, and seeds
 * for the starting state are written before LoadFile.
 */
#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "game/menu/GameManager.h"
#include "game/state/Keys.h"

namespace th::test {
namespace {

// Ends in a slash so a child's name can follow directly. Callers wrap it in std::string first,
// because two character pointers cannot be joined with +.
constexpr const char* kPanel = "Canvas/ArabaSecPanel/";

class GarageTest : public GameTest {
protected:
    GameManager& Garage() { return Single<GameManager>(); }
    // Throws instead of returning null, so a missing truck fails the test with a message. The
    // arrows replace the instance, so call this again after each press rather than keeping the
    // reference.
    Entity& ActiveCar() {
        Entity* e = Garage().ActiveCar.Get();
        if (!e) throw std::runtime_error("no ActiveCar");
        return *e;
    }
    Entity& IntroCar() {
        Entity* e = Garage().IntroCar.Get();
        if (!e) throw std::runtime_error("no IntroCar");
        return *e;
    }
    // Live truck instances in the scene, by name (destroyed ones are gone after their frame).
    int CountNamed(const std::string& name) {
        // Looks only at life and name, so a hidden truck counts too. That is why the totals below
        // are 2 even while one set is out of view.
        int n = 0;
        for (const auto& e : scene().entities())
            if (e->IsAlive() && e->name() == name) ++n;
        return n;
    }
    void OpenGarage() {
        // The menu gets its first frame before the button is pressed.
        Frames(1);
        ASSERT_TRUE(Press("Canvas/EnteringPanel/Garage"));
    }
    // Shows the truck at `index` by pressing the right arrow from the first one.
    void BrowseTo(int index) {
        // Reaches `index` only when the garage opens on truck 0. With another truck saved as
        // selected, the same presses end elsewhere, and a fourth press wraps round to the start.
        for (int i = 0; i < index; ++i) ASSERT_TRUE(Press(std::string(kPanel) + "Right"));
        Frames(1);
    }
    // Ownership is stored as the truck's name under a key of that same name, not as a flag.
    bool Owned(const std::string& name) { return prefs().GetString(name) == name; }
};

TEST_F(GarageTest, FreshInstallationShowsTheFreeTruckInBothSetsAndMarksItOwned) {
    LoadFile("garage.json");
    Frames(1);
    EXPECT_EQ(ActiveCar().name(), "Kamyon0");
    // The menu opens on the entrance view, so the garage set already has its truck but keeps it
    // hidden until the garage is opened.
    EXPECT_FALSE(ActiveCar().activeSelf());
    EXPECT_EQ(IntroCar().name(), "Kamyon0");
    EXPECT_TRUE(IntroCar().activeSelf());
    // Moved to the spawn points, rotation kept from the template.
    EXPECT_EQ(ActiveCar().transform().position(), Vec3(-20, 1, 3));
    EXPECT_EQ(IntroCar().transform().position(), Vec3(10, 0, 5));
    EXPECT_EQ(IntroCar().transform().rotation(), Quat::Euler(0, 30, 0));

    // An empty price marks the free truck: the price tag is hidden, and Play is offered in place
    // of Lock.
    EXPECT_EQ(TextAt(std::string(kPanel) + "OzelDolar/Price"), "");
    EXPECT_FALSE(Shown(std::string(kPanel) + "OzelDolar"));
    EXPECT_TRUE(Shown(std::string(kPanel) + "Play"));
    EXPECT_FALSE(Shown(std::string(kPanel) + "Lock"));
    EXPECT_EQ(TextAt(std::string(kPanel) + "CarName"), "Odun 1");
    EXPECT_FLOAT_EQ(FillAt(std::string(kPanel) + "MotorBar"), 0.4f);
    EXPECT_FLOAT_EQ(FillAt(std::string(kPanel) + "AccelBar"), 0.3f);
    EXPECT_FLOAT_EQ(FillAt(std::string(kPanel) + "BrakeBar"), 0.5f);
    EXPECT_EQ(TextAt("Canvas/EnteringPanel/ParaPanel/GirisDolar"), "0");
    EXPECT_EQ(TextAt(std::string(kPanel) + "DolarInfo"), "0");
    // The ownership key is the template's entity name, not its file name.
    EXPECT_EQ(prefs().GetString("Kamyon0"), "Kamyon0");
    EXPECT_FALSE(prefs().HasKey("TestTruck0"));
    EXPECT_EQ(Garage().SpawnNum, 0);
}

TEST_F(GarageTest, BrowsingWrapsAtBothEndsAndShowsEachTrucksRecord) {
    LoadFile("garage.json");
    OpenGarage();
    struct Step {
        const char* button;
        const char* truck;
        const char* name;
        const char* price;
        float motorFill;
    };
    // The steps run on in one scene, each starting from the truck the last one left. With four
    // trucks, the fourth Right goes from 3 to 0 and the Left after it from 0 back to 3.
    const Step steps[] = {
        {"Right", "Kamyon1", "Tomruk 2", "15000", 0.6f}, {"Right", "Kamyon2", "Dev 3", "40000", 1.0f},
        {"Right", "Kamyon3", "Orman 4", "25000", 0.7f},  {"Right", "Kamyon0", "Odun 1", "", 0.4f},
        {"Left", "Kamyon3", "Orman 4", "25000", 0.7f},   {"Left", "Kamyon2", "Dev 3", "40000", 1.0f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to " + s.truck);
        ASSERT_TRUE(Press(std::string(kPanel) + s.button));
        Frames(1);
        EXPECT_EQ(ActiveCar().name(), s.truck);
        EXPECT_TRUE(ActiveCar().activeSelf());
        EXPECT_EQ(ActiveCar().transform().position(), Vec3(-20, 1, 3));
        // The selected truck stands hidden in the entrance set.
        EXPECT_EQ(IntroCar().name(), "Kamyon0");
        EXPECT_FALSE(IntroCar().activeSelf());
        EXPECT_EQ(TextAt(std::string(kPanel) + "CarName"), s.name);
        EXPECT_EQ(TextAt(std::string(kPanel) + "OzelDolar/Price"), s.price);
        EXPECT_EQ(Shown(std::string(kPanel) + "OzelDolar"), std::string(s.price) != "");
        // A rating above the full scale shows a full bar.
        EXPECT_FLOAT_EQ(FillAt(std::string(kPanel) + "MotorBar"), s.motorFill);
        // Nothing has been bought in this test, so only the free truck can be played.
        bool free = std::string(s.truck) == "Kamyon0";
        EXPECT_EQ(Shown(std::string(kPanel) + "Play"), free);
        EXPECT_EQ(Shown(std::string(kPanel) + "Lock"), !free);
        // The previous instances are gone: one truck in each set.
        int instances = 0;
        // Summing all four names catches a leftover of any truck, and it still gives 2 on the step
        // where both sets hold a Kamyon0.
        for (const char* name : {"Kamyon0", "Kamyon1", "Kamyon2", "Kamyon3"}) instances += CountNamed(name);
        EXPECT_EQ(instances, 2);
    }
}

// With one entry both directions wrap from 0 to 0. The count of 2 shows that showing the same
// truck again leaves no extra copy behind.
TEST_F(GarageTest, BrowsingASingleTruckCatalogueShowsItAgain) {
    LoadFile("garage_single.json");
    Frames(1);
    for (const char* op : {"RightButton", "LeftButton"}) {
        SCOPED_TRACE(op);
        if (std::string(op) == "RightButton")
            Garage().RightButton();
        else
            Garage().LeftButton();
        Frames(1);
        EXPECT_EQ(Garage().SpawnNum, 0);
        EXPECT_EQ(ActiveCar().name(), "Kamyon0");
        EXPECT_EQ(TextAt("Name"), "Odun 1");
        EXPECT_EQ(CountNamed("Kamyon0"), 2);
    }
}

TEST_F(GarageTest, BuyingWithExactlyThePriceSucceedsAndOneDollarLessChangesNothing) {
    struct Case {
        int32_t money;
        bool bought;
    };
    // The truck costs 15000, so the first case ends with a balance of 0. The second is one short:
    // it must leave money, ownership and both counters alone and bring up the warning.
    for (const Case c : {Case{15000, true}, Case{14999, false}}) {
        SCOPED_TRACE(c.money);
        // Reset for every case, because the purchase in the first would otherwise carry over and
        // the second would find Kamyon1 already owned.
        prefs().SetInt(keys::kDolar, c.money);
        prefs().SetInt(keys::kOwnTruckNum, 0);
        prefs().SetInt(keys::kHowMayBuying, 0);
        prefs().SetString("Kamyon1", "");
        LoadFile("garage.json");
        OpenGarage();
        BrowseTo(1);
        ASSERT_TRUE(Press(std::string(kPanel) + "Lock/Buy"));
        EXPECT_EQ(prefs().GetInt(keys::kDolar), c.bought ? 0 : c.money);
        EXPECT_EQ(Owned("Kamyon1"), c.bought);
        EXPECT_EQ(prefs().GetInt(keys::kOwnTruckNum), c.bought ? 1 : 0);
        EXPECT_EQ(prefs().GetInt(keys::kHowMayBuying), c.bought ? 1 : 0);
        EXPECT_EQ(TextAt(std::string(kPanel) + "DolarInfo"), std::to_string(c.bought ? 0 : c.money));
        EXPECT_EQ(Shown(std::string(kPanel) + "Play"), c.bought);
        EXPECT_EQ(Shown(std::string(kPanel) + "Lock"), !c.bought);
        EXPECT_EQ(Shown("Canvas/WarningPanel"), !c.bought);
        // A refusal swaps the money button for the warning panel, and closing the warning brings
        // the button back.
        EXPECT_EQ(Shown(std::string(kPanel) + "ParaButton"), c.bought);
        if (!c.bought) {
            ASSERT_TRUE(Press("Canvas/WarningPanel/Close"));
            EXPECT_FALSE(Shown("Canvas/WarningPanel"));
            EXPECT_TRUE(Shown(std::string(kPanel) + "ParaButton"));
        }
        // DolarInfo was already right straight after the press, while the entrance label is only
        // expected to follow by the next frame.
        Frames(1);
        EXPECT_EQ(TextAt("Canvas/EnteringPanel/ParaPanel/GirisDolar"),
                  std::to_string(c.bought ? 0 : c.money));
    }
}

// Both money displays follow the balance: a player given the welcome gift or a social reward must not
// see "SHOP $ 0" under "$ 10000".
TEST_F(GarageTest, MoneyReceivedWhileTheMenuIsOpenIsShownNextFrameAndSpent) {
    prefs().SetInt(keys::kDolar, 10000);
    LoadFile("garage.json");
    OpenGarage();
    // A reward pays in while the menu is open (the social link, the welcome gift).
    prefs().SetInt(keys::kDolar, prefs().GetInt(keys::kDolar) + 5000);
    // The reward went straight into the preferences without a call to GameManager, so the labels
    // can only be right if a frame refreshes them from the saved balance.
    Frames(1);
    EXPECT_EQ(TextAt("Canvas/EnteringPanel/ParaPanel/GirisDolar"), "15000");
    EXPECT_EQ(TextAt(std::string(kPanel) + "DolarInfo"), "15000");
    // The price is 15000, so the purchase succeeds only if it spends the current balance and not
    // the 10000 present at load.
    BrowseTo(1);
    ASSERT_TRUE(Press(std::string(kPanel) + "Lock/Buy"));
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 0);
    EXPECT_EQ(TextAt(std::string(kPanel) + "DolarInfo"), "0");
}

TEST_F(GarageTest, PurchasesOverSeveralVisitsAddUpInOwnTruckNum) {
    prefs().SetInt(keys::kDolar, 100000);
    // Each round reloads the scene, so the counters have to build on the saved values. The balance
    // goes from 100000 to 85000, 60000 and 20000. Buying does not change the saved selection, so
    // every visit starts at truck 0 and BrowseTo lands on the intended one.
    for (int truck : {1, 3, 2}) {
        SCOPED_TRACE(truck);
        LoadFile("garage.json");
        OpenGarage();
        BrowseTo(truck);
        ASSERT_TRUE(Press(std::string(kPanel) + "Lock/Buy"));
        Frames(1);
    }
    // Three, although four trucks end up owned: the free one gets its ownership marker without
    // being counted as a purchase.
    EXPECT_EQ(prefs().GetInt(keys::kOwnTruckNum), 3);
    EXPECT_EQ(prefs().GetInt(keys::kHowMayBuying), 3);
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 100000 - 15000 - 25000 - 40000);
    for (const char* name : {"Kamyon0", "Kamyon1", "Kamyon2", "Kamyon3"}) EXPECT_TRUE(Owned(name)) << name;
    // A bought truck stays owned on the next visit.
    LoadFile("garage.json");
    OpenGarage();
    BrowseTo(2);
    EXPECT_TRUE(Shown(std::string(kPanel) + "Play"));
    EXPECT_FALSE(Shown(std::string(kPanel) + "Lock"));
}

TEST_F(GarageTest, OnlyTheTrucksOwnNameStoredUnderItCountsAsOwnership) {
    // The comparison is exact, so a different case or a trailing space keeps the truck locked just
    // as unrelated text does.
    for (const char* stored : {"", "yes", "kamyon1", "Kamyon1 ", "Kamyon1"}) {
        SCOPED_TRACE(std::string("stored '") + stored + "'");
        prefs().SetString("Kamyon1", stored);
        LoadFile("garage.json");
        OpenGarage();
        BrowseTo(1);
        bool owned = std::string(stored) == "Kamyon1";
        EXPECT_EQ(Shown(std::string(kPanel) + "Play"), owned);
        EXPECT_EQ(Shown(std::string(kPanel) + "Lock"), !owned);
    }
}

TEST_F(GarageTest, SelectingATruckStoresItAndTheNextLoadStartsOnIt) {
    // Seeding ownership makes Play available without going through a purchase.
    prefs().SetString("Kamyon2", "Kamyon2");
    LoadFile("garage.json");
    OpenGarage();
    BrowseTo(2);
    // Until this press the entrance set still holds the first truck; selecting puts a Kamyon2
    // there and hides the one in the garage set.
    ASSERT_TRUE(Press(std::string(kPanel) + "Play/Select"));
    EXPECT_EQ(prefs().GetInt(keys::kSelectedCarNum), 2);
    // Back in the entrance view with the new truck standing there.
    EXPECT_TRUE(Shown("IntroCamera"));
    EXPECT_FALSE(Shown("SelectCamera"));
    EXPECT_FALSE(Shown("Garaj"));
    EXPECT_TRUE(Shown("Giris"));
    EXPECT_FALSE(Shown("Canvas/ArabaSecPanel"));
    EXPECT_TRUE(Shown("Canvas/EnteringPanel"));
    EXPECT_EQ(IntroCar().name(), "Kamyon2");
    EXPECT_TRUE(IntroCar().activeSelf());
    EXPECT_EQ(IntroCar().transform().position(), Vec3(10, 0, 5));
    EXPECT_EQ(ActiveCar().name(), "Kamyon2");
    EXPECT_FALSE(ActiveCar().activeSelf());
    // After this frame the replaced entrance truck is gone, and the count covers one Kamyon2 in
    // each set.
    Frames(1);
    EXPECT_EQ(CountNamed("Kamyon2"), 2);

    LoadFile("garage.json");
    Frames(1);
    EXPECT_EQ(IntroCar().name(), "Kamyon2");
    EXPECT_EQ(Garage().SpawnNum, 2);
    // No arrow is pressed after the reload: SpawnNum already came from the saved selection, so the
    // garage opens on truck 2.
    ASSERT_TRUE(Press("Canvas/EnteringPanel/Garage"));
    EXPECT_EQ(ActiveCar().name(), "Kamyon2");
    EXPECT_TRUE(ActiveCar().activeSelf());
    EXPECT_EQ(TextAt(std::string(kPanel) + "CarName"), "Dev 3");
}

TEST_F(GarageTest, NegativeMoneyIsStoredAsZeroByTheFirstFrameAndBothLabelsShowIt) {
    prefs().SetInt(keys::kDolar, -2350);
    LoadFile("garage.json");
    Frames(1);
    // The correction is written back to the preferences, so the balance itself becomes 0 and not
    // just what the labels show.
    EXPECT_EQ(prefs().GetInt(keys::kDolar), 0);
    EXPECT_EQ(TextAt("Canvas/EnteringPanel/ParaPanel/GirisDolar"), "0");
    EXPECT_EQ(TextAt(std::string(kPanel) + "DolarInfo"), "0");
}

TEST_F(GarageTest, ASavedSelectionOutsideTheCatalogueShowsTheFirstTruckAndKeepsTheSave) {
    // Valid indices are 0 to 3, which makes 4 the first one past the end. The fallback affects
    // only what is shown; the saved number is left as it was.
    for (int32_t saved : {4, 99, -1}) {
        SCOPED_TRACE(saved);
        prefs().SetInt(keys::kSelectedCarNum, saved);
        LoadFile("garage.json");
        Frames(1);
        EXPECT_EQ(Garage().SpawnNum, 0);
        EXPECT_EQ(IntroCar().name(), "Kamyon0");
        EXPECT_EQ(ActiveCar().name(), "Kamyon0");
        EXPECT_EQ(TextAt(std::string(kPanel) + "CarName"), "Odun 1");
        EXPECT_EQ(prefs().GetInt(keys::kSelectedCarNum), saved);
        ASSERT_TRUE(Press("Canvas/EnteringPanel/Garage"));
        ASSERT_TRUE(Press(std::string(kPanel) + "Right"));
        // Browsing moved ActiveCar on, but nothing was selected, so the entrance keeps the first
        // truck.
        EXPECT_EQ(IntroCar().name(), "Kamyon0");
    }
}

// A script (or a scene) may set the browsed index to anything; the garage takes one outside the
// catalogue as the first truck, as it does a saved selection, instead of reading past the list.
TEST_F(GarageTest, ABrowsedIndexOutsideTheCatalogueCountsAsTheFirstTruck) {
    prefs().SetInt(keys::kDolar, 100000);
    LoadFile("garage.json");
    OpenGarage();
    // Every value must count as 0 before the step is taken, so Right gives 1 and Left wraps to 3.
    // The two extremes also fix the order of the work: adding 1 to INT32_MAX or subtracting 1 from
    // INT32_MIN before the range check would overflow.
    for (int32_t index : {4, 99, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        Garage().SpawnNum = index;
        ASSERT_TRUE(Press(std::string(kPanel) + "Right"));
        Frames(1);
        EXPECT_EQ(Garage().SpawnNum, 1);
        EXPECT_EQ(ActiveCar().name(), "Kamyon1");
        Garage().SpawnNum = index;
        ASSERT_TRUE(Press(std::string(kPanel) + "Left"));
        Frames(1);
        EXPECT_EQ(Garage().SpawnNum, 3);
        EXPECT_EQ(ActiveCar().name(), "Kamyon3");
        // These two calls meet the bad index directly, with no arrow press to bring it back into
        // range first. Both must land on the free truck, whose ownership marker stays as it was.
        Garage().SpawnNum = index;
        Garage().carInfo();
        Garage().BuyButton();
        EXPECT_EQ(prefs().GetString("Kamyon0"), "Kamyon0");
    }
}

// Each navigation operation shows and hides exactly its entities, whatever they showed before.
TEST_F(GarageTest, NavigationShowsAndHidesItsEntities) {
    // One operation, looked up by name, with the entities that must be active after it and those
    // that must not.
    struct Nav {
        const char* op;
        std::vector<std::string> shows;
        std::vector<std::string> hides;
    };
    const std::string c = "Canvas/";
    const std::vector<Nav> table = {
        {"GrajButton",
         {c + "ArabaSecPanel", "Garaj", "ActiveCar", "SelectCamera"},
         {c + "EnteringPanel", "Giris", "IntroCar", "IntroCamera"}},
        {"CarGeriButton",
         {c + "EnteringPanel", "IntroCar", "IntroCamera", "Giris"},
         {c + "ArabaSecPanel", "ActiveCar", "SelectCamera", "Garaj"}},
        {"CarselectShopButton", {c + "ShopPanel"}, {c + "ArabaSecPanel"}},
        {"ShopButton",
         {c + "ShopPanel"},
         {c + "EnteringPanel", c + "ArabaSecPanel", c + "MissionPanel", "Garaj", "Giris"}},
        {"ShopGeriButton",
         {c + "EnteringPanel", "IntroCamera", "Giris", "IntroCar"},
         {c + "ShopPanel", "SelectCamera", "Garaj", "ActiveCar"}},
        {"WarningPanelClose", {c + "ArabaSecPanel/ParaButton"}, {c + "WarningPanel"}},
        {"JobsButton", {c + "MissionPanel"}, {c + "EnteringPanel"}},
        {"MissionGeriButton", {c + "EnteringPanel", "IntroCamera"}, {c + "MissionPanel", "SelectCamera"}},
        {"GiftButton", {c + "GiftPanel"}, {c + "EnteringPanel"}},
        {"GiftCloseButton", {c + "EnteringPanel"}, {c + "GiftPanel"}},
        {"CompanyPanelOpenButton", {c + "CompanyInputPanel"}, {}},
    };
    LoadFile("garage.json");
    Frames(1);
    // ActiveCar and IntroCar in the table stand for GameManager's references, since the entities
    // themselves carry the truck's name. The rest are looked up in the scene.
    auto entity = [&](const std::string& name) -> Entity& {
        if (name == "ActiveCar") return ActiveCar();
        if (name == "IntroCar") return IntroCar();
        return At(name);
    };
    for (const auto& nav : table) {
        SCOPED_TRACE(nav.op);
        // Every entity is first put in the opposite state, so a pass proves that the operation set
        // it and no row leans on the one before.
        for (const auto& name : nav.shows) entity(name).SetActive(false);
        for (const auto& name : nav.hides) entity(name).SetActive(true);
        const OperationInfo* op = Garage().type().FindOperation(nav.op);
        ASSERT_NE(op, nullptr);
        op->call(Garage(), nullptr);
        // Checks each entity's own flag, not whether its parents are active too. ParaButton can
        // therefore pass for WarningPanelClose although the earlier ShopButton row left
        // ArabaSecPanel hidden.
        for (const auto& name : nav.shows) EXPECT_TRUE(entity(name).activeSelf()) << name;
        for (const auto& name : nav.hides) EXPECT_FALSE(entity(name).activeSelf()) << name;
    }
}

}  // namespace
}  // namespace th::test
