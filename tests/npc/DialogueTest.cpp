/*
 * Drives a Dialogue component with fixed time steps and simulated taps, then checks the label
 * text, the line index and whether the box is still active. The fixture makes one step as long as
 * the typing interval, so a number of steps reads as a number of typed characters.
 */
#include <gtest/gtest.h>

#include "npc/dialogue/Dialogue.h"
#include "platform/input/Input.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class DialogueTest : public test_support::WorldFixture {
protected:
    DialogueTest() {
        dt = 0.25f;
        box = world.CreateGameObject("DialogueBox");
        GameObject* holder = world.CreateGameObject("Dialogue", &box->transform());
        label = holder->AddComponent<Text>();
        label->text = "authored placeholder";
        dialogue = holder->AddComponent<Dialogue>();
        dialogue->textComponent = label;
        dialogue->lines = {"Hi", "Bye"};
        dialogue->textSpeed = 0.25f;
    }

    // Press and release get a step each, so a tap also moves time on by 0.5 seconds, enough for
    // two typing ticks.
    void Tap() {
        Input& input = world.GetService<Input>();
        input.PointerDown(kMouseLeftPointer, {10, 10});
        Step();
        input.PointerUp(kMouseLeftPointer, {10, 10});
        Step();
    }

    GameObject* box = nullptr;
    Text* label = nullptr;
    Dialogue* dialogue = nullptr;
};

TEST_F(DialogueTest, TypesTheFirstLineOneCharacterPerTickIntoAnEmptiedLabel) {
    Step();
    EXPECT_EQ(label->text, "H");
    Step();
    EXPECT_EQ(label->text, "Hi");
    Step(4);
    EXPECT_EQ(label->text, "Hi");
    EXPECT_EQ(dialogue->index, 0);
}

TEST_F(DialogueTest, ATapFinishesTheLineTheNextMovesOnAndTheLastClosesTheBox) {
    Step();
    ASSERT_EQ(label->text, "H");

    Tap();
    EXPECT_EQ(label->text, "Hi");
    Step(4);
    EXPECT_EQ(label->text, "Hi") << "the stopped typist adds nothing more";

    Tap();
    EXPECT_EQ(dialogue->index, 1);
    // Just the first letter is compared, because the steps inside the tap may already have typed
    // more.
    EXPECT_EQ(label->text.substr(0, 1), "B");
    Step(4);
    EXPECT_EQ(label->text, "Bye");

    Tap();
    EXPECT_FALSE(box->activeSelf());
}

TEST_F(DialogueTest, TypesWholeCharactersOfTextBeyondAscii) {
    dialogue->lines = {"Ça va"};
    // In UTF-8 this letter takes two bytes, so typing byte by byte would show half a character
    // here.
    Step();
    EXPECT_EQ(label->text, "Ç");
}

TEST_F(DialogueTest, StartingAgainTypesTheFirstLineAfterWhatTheLabelShows) {
    Step(8);
    Tap();
    ASSERT_EQ(dialogue->index, 1);
    Step(8);
    ASSERT_EQ(label->text, "Bye");

    // Resets the index but leaves the label alone, so "Hi" is added behind "Bye".
    dialogue->StartDialogue();
    Step(4);
    EXPECT_EQ(dialogue->index, 0);
    EXPECT_EQ(label->text, "ByeHi");
}

TEST_F(DialogueTest, ABoxWithoutLinesClosesOnTheFirstTap) {
    dialogue->lines.clear();
    Step();
    Tap();
    EXPECT_FALSE(box->activeSelf());
}

}  // namespace
