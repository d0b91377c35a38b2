#include "engine/push/PushMessage.h"

#include <gtest/gtest.h>

namespace {

using th::PushMessage;

TEST(PushMessage, ReadsSenderAndData) {
    std::string error;
    auto m = PushMessage::Parse("/topics/all",
                                R"({"from": "Yard Ayşe", "data": {"dataString": "Kütük hazır", "x": ""},
                                    "priority": 10})",
                                error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->topic, "/topics/all");
    EXPECT_EQ(m->from, "Yard Ayşe");
    ASSERT_EQ(m->data.size(), 2u);
    EXPECT_EQ(m->data.at("dataString"), "Kütük hazır");
    EXPECT_EQ(m->data.at("x"), "");
}

TEST(PushMessage, DataMayBeEmptyOrLeftOut) {
    for (const char* payload :
         {R"({"from": "a", "data": {}})", R"({"from": "a"})", R"({"from": "a", "data": null})"}) {
        std::string error;
        auto m = PushMessage::Parse("t", payload, error);
        ASSERT_TRUE(m) << payload << ": " << error;
        EXPECT_EQ(m->from, "a");
        EXPECT_TRUE(m->data.empty());
    }
}

TEST(PushMessage, RefusesOtherShapesWithAReason) {
    struct Case {
        std::string payload;
        const char* error;
    };
    const Case cases[] = {
        {"", "not JSON"},
        {"hello", "not JSON"},
        {R"({"from": "a")", "not JSON"},
        {"{\"from\": \"\xFF\"}", "not JSON"},  // not UTF-8
        {"[1, 2]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {R"({"data": {}})", "\"from\" is missing"},
        {R"({"from": 7})", "\"from\" is missing or not text"},
        {R"({"from": "a", "data": []})", "\"data\" is not an object"},
        {R"({"from": "a", "data": "x"})", "\"data\" is not an object"},
        {R"({"from": "a", "data": {"n": 1}})", "data entry \"n\" is not text"},
        {R"({"from": "a", "data": {"o": {"p": "q"}}})", "data entry \"o\" is not text"},
        {"{\"from\": \"a\", \"data\": {\"k\\n\": 1}}", "data entry \"k\\n\" is not text"},
        {std::string(60000, '['), "nested deeper than"},
        {R"({"from": "a", "x": [[[[[[[[[[]]]]]]]]]]})", "nested deeper than"},
        {R"({"from": ")" + std::string(70000, 'a') + "\"}", "longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PushMessage::Parse("t", c.payload, error)) << c.payload.substr(0, 60);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.payload.substr(0, 60) << ": " << error;
    }
}

TEST(PushMessage, BracketsInsideTextDoNotCountAsNesting) {
    std::string error;
    auto m = PushMessage::Parse("t", R"({"from": "[[[[[[[[[[{{{{{{{{{\"", "data": {"a": "]]]]"}})", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->from, "[[[[[[[[[[{{{{{{{{{\"");
}

}  // namespace
