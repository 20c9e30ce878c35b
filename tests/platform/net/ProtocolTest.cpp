/*
 * Checks that messages come through Encode and Decode intact, and that Decode refuses malformed
 * bytes with an exact reason. The refusal cases mostly take a valid encoding and damage one spot
 * by its byte offset. Those offsets follow the wire layout, a type byte and then the fields, with
 * a two-byte length before a text, so a change of layout must be carried over to them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/net/protocol/Messages.h"

using namespace platform;
using namespace platform::net;

namespace {

TEST(Protocol, MessagesSurviveTheRoundTrip) {
    // One argument of each of four types: whole number, text, flag and float. 0.5 is exact in
    // binary, so the arguments can be compared with plain equality.
    msg::Called call{3, 300001, "OnEnemyHit", {12, std::string("user-7"), true, 0.5f}};
    Bytes bytes = msg::Encode(msg::ServerMessage(call));
    std::string error;
    auto back = msg::Decode<msg::ServerMessage>(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(back) << error;
    auto& got = std::get<msg::Called>(*back);
    EXPECT_EQ(got.sender, 3);
    EXPECT_EQ(got.viewId, 300001);
    EXPECT_EQ(got.method, "OnEnemyHit");
    EXPECT_EQ(got.args, call.args);

    msg::RoomJoined joined{
        true, "abc", 4, false,
        true, 2,     1, {{1, "u1", {{"score", 100}, {"nickname", std::string("Ann")}}}, {2, "u2", {}}}};
    bytes = msg::Encode(msg::ServerMessage(joined));
    // This replaces the message that got refers to, so got must not be read from here on.
    back = msg::Decode<msg::ServerMessage>(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(back) << error;
    auto& room = std::get<msg::RoomJoined>(*back);
    EXPECT_EQ(room.name, "abc");
    EXPECT_FALSE(room.open);
    ASSERT_EQ(room.players.size(), 2u);
    EXPECT_EQ(room.players[0].properties[1].value, Value(std::string("Ann")));
}

TEST(Protocol, BrokenMessagesAreRefusedWithAReason) {
    const Bytes good =
        msg::Encode(msg::ClientMessage(msg::Call{100001, "Note", CallTarget::All, {std::string("hi")}}));
    // Loses the "i" of "hi": the text still claims two bytes but only one is left.
    Bytes cut(good.begin(), good.end() - 1);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes badTag = msg::Encode(msg::ClientMessage(msg::Call{100001, "Note", CallTarget::All, {1}}));
    // The message ends with the tag and a four-byte integer, so the tag is fifth from the end.
    badTag[badTag.size() - 5] = 9;  // the argument's type tag
    Bytes nan = msg::Encode(msg::ClientMessage(msg::Call{100001, "Note", CallTarget::All, {1.0f}}));
    const float notANumber = std::nanf("");
    // The float is the last four bytes, so overwriting them leaves the tag and all lengths valid
    // and only the value can be refused.
    std::memcpy(nan.data() + nan.size() - 4, &notANumber, 4);
    const glm::vec3 infinite(std::numeric_limits<float>::infinity(), 0, 0);
    Bytes farAway = msg::Encode(msg::ClientMessage(msg::Instantiate{100001, "Cube", infinite, {1, 0, 0, 0}, false}));
    Bytes noRotation = msg::Encode(msg::ClientMessage(msg::Instantiate{100001, "Cube", {}, {0, 0, 0, 0}, false}));
    Bytes badFlag = msg::Encode(msg::ClientMessage(msg::SetRoomFlags{true, true}));
    // Byte 0 is the message type, so byte 1 is the first flag.
    badFlag[1] = 7;
    Bytes unknownTarget = good;
    unknownTarget[1 + 4 + 2 + 4] = 7;  // after the type, the view id and "Note": the call's target
    // The count claims 65,535 entries with a single byte behind it, so the claim has to be checked
    // against what is left of the message.
    const Bytes hugeList{static_cast<uint8_t>(msg::ClientMessage(msg::JoinRandom{}).index()), 0xff, 0xff, 0};

    struct Case {
        const char* name;
        Bytes bytes;
        const char* why;
    };
    const Case cases[] = {
        {"empty", {}, "a message cut short"},
        {"unknown type", {200}, "an unknown message type 200"},
        {"cut short", cut, "a text longer than the message"},
        {"trailing bytes", trailing, "bytes left over after the message"},
        {"unknown argument type", badTag, "an argument of unknown type 9"},
        {"not a number", nan, "a number that is not finite"},
        {"position at infinity", farAway, "a number that is not finite"},
        {"rotation of length zero", noRotation, "a rotation that cannot be normalised"},
        {"flag not 0 or 1", badFlag, "a flag that is neither 0 nor 1"},
        {"call target beyond the known ones", unknownTarget, "an unknown enumerated value 7"},
        {"list longer than the message", hugeList, "a list longer than the message"},
    };
    // The error starts empty for each case, so a reason left by the previous one cannot pass. The
    // whole text is compared: rewording a reason in the decoder means changing it here.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(msg::Decode<msg::ClientMessage>(c.bytes.data(), c.bytes.size(), error)) << c.name;
        EXPECT_EQ(error, c.why) << c.name;
    }
}

TEST(Protocol, RotationsArriveNormalised) {
    // Length 2, so normalising divides by 2 and gives exactly (1, 0, 0, 0), which allows the plain
    // equality below. A length of zero cannot be scaled this way and is refused in the test above.
    const glm::quat sent(2, 0, 0, 0);
    Bytes bytes = msg::Encode(msg::ClientMessage(msg::Instantiate{100001, "Cube", {}, sent, false}));
    std::string error;
    auto back = msg::Decode<msg::ClientMessage>(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(std::get<msg::Instantiate>(*back).rotation, glm::quat(1, 0, 0, 0));
}

}  // namespace
