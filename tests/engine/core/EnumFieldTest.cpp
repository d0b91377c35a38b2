// Enumeration fields accept their registered names and values only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneLibrary.h"

namespace th {
namespace {

// Values with a gap, so that "in range" is not the same as "between the first and the last".
enum class Gear : int32_t { Reverse = -1, Neutral = 0, Drive = 1, Sport = 3 };

}  // namespace

// The unnamed namespace is closed around this because a specialization has to be declared in a
// namespace enclosing its template. It stands ahead of Gearbox, whose Register is the first code
// to use a Gear field.
template <>
struct EnumNames<Gear> {
    // The refusal message lists the entries in this order, so reordering them changes the text
    // expected below.
    static constexpr EnumEntry kEntries[] = {
        EnumEntry::Of("Reverse", Gear::Reverse), EnumEntry::Of("Neutral", Gear::Neutral),
        EnumEntry::Of("Drive", Gear::Drive), EnumEntry::Of("Sport", Gear::Sport)};
    static constexpr bool kDumpedByName = false;
};

namespace {

class Gearbox : public Component {
public:
    Gear gear = Gear::Neutral;
    static void Register(TypeRegistry& t) { t.Register<Gearbox>("Gearbox").Field("gear", &Gearbox::gear); }
};

class EnumFieldTest : public testing::Test {
protected:
    EnumFieldTest() : engine(Config()) { Gearbox::Register(engine.types()); }
    static EngineConfig Config() {
        EngineConfig c;
        c.echoLog = false;
        return c;
    }
    ~EnumFieldTest() override { std::filesystem::remove_all(dir_); }
    // In a folder of this process's own: tests run in parallel, here and in other checkouts.
    std::filesystem::path Scene(const std::string& gear) {
        std::filesystem::create_directories(dir_);
        auto file = dir_ / "gearbox.json";
        // The gear text is pasted in as raw JSON, so a name must bring its own quotes. The
        // temporary stream closes at the end of the statement, which puts the whole text on disk
        // before the path is returned. Each call overwrites the previous file.
        std::ofstream(file) << R"({"entities": [{"name": "Box", "components": [{"type": "Gearbox", "gear": )"
                            << gear << "}]}]}";
        return file;
    }
    Engine engine;

private:
    std::filesystem::path dir_ =
        std::filesystem::path(testing::TempDir()) / ("enum-field-" + std::to_string(::getpid()));
};

TEST_F(EnumFieldTest, NamesAndRegisteredValuesLoad) {
    const std::pair<const char*, Gear> cases[] = {{R"("Sport")", Gear::Sport},
                                                  {"3", Gear::Sport},
                                                  {"-1", Gear::Reverse},
                                                  {R"("Neutral")", Gear::Neutral}};
    for (const auto& [text, gear] : cases) {
        engine.LoadSceneFileNow(Scene(text), 1);
        EXPECT_EQ(engine.scene()->Find("Box")->GetComponent<Gearbox>()->gear, gear) << text;
    }
    // Dumps write the number for this enum.
    const Gearbox& box = *engine.scene()->Find("Box")->GetComponent<Gearbox>();
    // The last case's scene is still loaded, so the value read is Neutral, 0. Adding a case after
    // it changes this number.
    EXPECT_EQ(box.type().FindField("gear")->get(box), 0);
}

TEST_F(EnumFieldTest, CheckRefusesAnythingElseNamingTheField) {
    // Near misses matter most here: 2 falls in the gap between Drive and Sport, "sport" differs
    // only in case, and 1.0 equals Drive but is not written as an integer.
    for (const char* text : {"42", "2", R"("sport")", R"("Park")", "1.0", "true", "null", "[1]"}) {
        SCOPED_TRACE(text);
        try {
            engine.library().CheckSceneFile(Scene(text));
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            std::string message = e.what();
            // Column 74 is where the gear value begins, after the 73 characters Scene writes
            // before it; editing that text moves the column. The match stops at "got ", leaving
            // the description of the refused value open.
            EXPECT_NE(
                message.find(
                    "gearbox.json:1:74: entity 'Box': component 'Gearbox': field 'gear': expected one of "
                    "Reverse (-1), Neutral (0), Drive (1), Sport (3), got "),
                std::string::npos)
                << message;
        }
    }
}

}  // namespace
}  // namespace th
