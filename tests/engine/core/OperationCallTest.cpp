/*
 * Checks how a call written as data is turned into an operation: th::ResolveCall picks an overload
 * from the name and the argument or throws th::DataError, and th::ParseCallAddress splits the text
 * that says whose operation is meant. The fixture registers one component type whose operations
 * have empty bodies, because the tests look only at what was resolved. Each test walks a table of
 * cases, so a new rule usually needs just one more row.
 */
#include "engine/core/OperationCall.h"

#include <gtest/gtest.h>

namespace {

using th::ArgKind;
using th::Json;

// Set takes an integer or a number while Scale takes only a number, so the same argument 3 can be
// tried with and without an exact match.
class Dial : public th::Component {
public:
    void Reset() {}
    void Set(int32_t) {}
    void Set(float) {}
    void Scale(float) {}
    void Show(bool) {}
    void Name(const std::string&) {}
};

class OperationCallTest : public testing::Test {
protected:
    OperationCallTest() {
        // The float Set is registered before the integer one, so the case that passes 3 and
        // expects Int shows that registration order does not decide. The casts are needed because
        // &Dial::Set alone names two functions.
        registry.Register<Dial>("Dial")
            .Op("Reset", &Dial::Reset)
            .Op("Set", static_cast<void (Dial::*)(float)>(&Dial::Set))
            .Op("Set", static_cast<void (Dial::*)(int32_t)>(&Dial::Set))
            .Op("Scale", &Dial::Scale)
            .Op("Show", &Dial::Show)
            .Op("Name", &Dial::Name);
    }
    const th::TypeInfo& dial() const { return *registry.Find("Dial"); }
    th::TypeRegistry registry;
};

TEST_F(OperationCallTest, PicksTheOverloadForTheArgument) {
    struct Case {
        const char* op;
        Json arg;  // null: none given
        // The kind of value the event itself brings, used when the call has no argument of its
        // own.
        ArgKind eventKind;
        ArgKind picked;
        bool takesEventValue;
    };
    const Case cases[] = {
        {"Reset", nullptr, ArgKind::None, ArgKind::None, false},
        {"Set", 3, ArgKind::None, ArgKind::Int, false},  // an integer operation comes first
        {"Set", 2.5, ArgKind::None, ArgKind::Float, false},
        {"Scale", 3, ArgKind::None, ArgKind::Float, false},  // an integer also fits a number
        {"Show", true, ArgKind::None, ArgKind::Bool, false},
        {"Show", nullptr, ArgKind::Bool, ArgKind::Bool, true},  // a toggle passes its state
        {"Reset", nullptr, ArgKind::Bool, ArgKind::None, false},
        {"Set", nullptr, ArgKind::Int, ArgKind::Int, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.arg.dump());
        // A null Json becomes a null pointer, which means "no argument" and not an argument that
        // is null.
        auto call = th::ResolveCall(dial(), c.op, c.arg.is_null() ? nullptr : &c.arg, c.eventKind);
        ASSERT_NE(call.op, nullptr);
        EXPECT_EQ(call.op->arg, c.picked);
        EXPECT_EQ(call.takesEventValue, c.takesEventValue);
        if (!c.arg.is_null()) {
            // The argument comes back in the form the operation takes: 3 given to Scale must
            // return as a floating-point number, while 3 given to Set stays an integer.
            EXPECT_EQ(call.arg.is_number_float(), c.picked == ArgKind::Float);
        }
    }
}

TEST_F(OperationCallTest, RefusalsNameTheOperationAndWhatWasPassed) {
    struct Case {
        const char* op;
        Json arg;
        ArgKind eventKind;
        const char* message;
    };
    // With an event value and no argument, two matches are tried, the event's value and an
    // operation without argument, so the refusal names both. 5000000000 is above the int32_t limit
    // of 2147483647 and is refused, even though Set also has a float overload.
    const Case cases[] = {
        {"Fly", nullptr, ArgKind::None, "Dial has no operation 'Fly'"},
        {"Name", 1, ArgKind::None, "operation 'Dial.Name' takes a string; this call passes an integer"},
        {"Set", "x", ArgKind::None,
         "operation 'Dial.Set' takes a number or an integer; this call passes a string"},
        {"Scale", nullptr, ArgKind::None,
         "operation 'Dial.Scale' takes a number; this call passes no argument"},
        {"Name", nullptr, ArgKind::Int,
         "takes a string; this call passes an integer (the event's value) or no argument"},
        {"Set", Json::array(), ArgKind::None,
         "\"arg\" must be an integer, a number, true or false, or a string"},
        {"Set", 5000000000, ArgKind::None, "takes an integer, got 5000000000"},
    };
    for (const auto& c : cases) {
        try {
            th::ResolveCall(dial(), c.op, c.arg.is_null() ? nullptr : &c.arg, c.eventKind);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.message;
        } catch (const th::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(CallAddress, SplitsPathTypeAndMember) {
    struct Case {
        const char* text;
        const char* path;
        const char* type;
        const char* member;
    };
    // The last slash ends the path and the first dot after it ends the type. In "A.b/Counter.x.y"
    // the dot in the path therefore splits nothing, and the member keeps its own dot as "x.y".
    const Case cases[] = {
        {"Counter.Bump", "", "Counter", "Bump"},
        {"HUD/Panel/Counter.Bump", "HUD/Panel", "Counter", "Bump"},
        {"Counter", "", "Counter", ""},
        {"A.b/Counter.x.y", "A.b", "Counter", "x.y"},
        {".Bump", "", "", "Bump"},
    };
    for (const auto& c : cases) {
        auto a = th::ParseCallAddress(c.text);
        EXPECT_EQ(a.entityPath, c.path) << c.text;
        EXPECT_EQ(a.typeName, c.type) << c.text;
        EXPECT_EQ(a.member, c.member) << c.text;
    }
}

}  // namespace
