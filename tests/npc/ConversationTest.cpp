#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "npc/NpcTestKit.h"
#include "npc/conversation/ChatTest.h"
#include "npc/conversation/NpcDialog.h"
#include "npc/conversation/NpcInfo.h"
#include "npc/conversation/WorldInfo.h"
#include "npc/speech/TextToSpeech.h"
#include "platform/ai/AiSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Files.h"
#include "platform/input/Input.h"
#include "platform/input/InputActions.h"
#include "platform/physics/Collider.h"
#include "platform/speech/SpeechSettings.h"
#include "platform/ui/Canvas.h"
#include "support/FakeAiServices.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::FakeAiServices;

namespace {

class ConversationTest : public test_support::WorldFixture {
protected:
    ConversationTest() {
        world.GetService<AiSettings>().apiKey = "sk-test";
        world.GetService<AiSettings>().baseUrl = fake.ChatBaseUrl();
        auto& speech = world.GetService<speech::SpeechSettings>();
        speech.credentials = {"AKIAABCDEFGHIJKLMNOP", "abcdefghijklmnopqrstuvwxyz0123456789+/AB"};
        speech.endpoint = fake.BaseUrl();
        fake.AnswerSpeech(200, test_support::SilentMp3());
        npc_test::RegisterBubble(world, "SentBubble");
        npc_test::RegisterBubble(world, "ReceivedBubble");

        camera = world.CreateGameObject("Main Camera");
        GameObject* canvas = world.CreateGameObject("ConversationView");
        canvas->AddComponent<Canvas>();
        canvas->SetActive(false);
        view = canvas;
        GameObject* list = world.CreateGameObject("Messages", &canvas->transform());
        RectOf(*list).size = glm::vec2(220.0f, 300.0f);
        scroll = list->AddComponent<ScrollView>();
        GameObject* content = world.CreateGameObject("Content", &list->transform());
        UiRect& contentRect = RectOf(*content);
        contentRect.anchorMin = glm::vec2(0.0f, 1.0f);
        contentRect.anchorMax = glm::vec2(1.0f, 1.0f);
        contentRect.pivot = glm::vec2(0.5f, 1.0f);
        contentRect.size = glm::vec2(0.0f, 0.0f);
        scroll->content = &contentRect;
        field = world.CreateGameObject("Line", &canvas->transform())->AddComponent<InputField>();
        send = world.CreateGameObject("Send", &canvas->transform())->AddComponent<Button>();

        GameObject* npc = world.CreateGameObject("Ada");
        auto* info = npc->AddComponent<NpcInfo>();
        info->npcName = "Ada";
        info->npcOccupation = Occupation::Taxi_Driver;
        info->npcTalents = Talent::Magic;
        info->npcPersonality = Personality::Social;
        auto* worldInfo = npc->AddComponent<WorldInfo>();
        worldInfo->gameStory = "The sky fell.";
        worldInfo->gameWold = "Islands";
        dialog = npc->AddComponent<NpcDialog>();
        dialog->mainCamera = camera;
        dialog->toActivate = view;
        voice = npc->AddComponent<AudioSource>();
        voice->playOnAwake = false;
        speaker = npc->AddComponent<TextToSpeech>();
        speaker->audioSource = voice;

        chat = canvas->AddComponent<ChatTest>();
        chat->inputField = field;
        chat->button = send;
        chat->scroll = scroll;
        chat->sent = "SentBubble";
        chat->received = "ReceivedBubble";
        chat->npcInfo = info;
        chat->worldInfo = worldInfo;
        chat->npcDialog = dialog;
        chat->textToSpeech = speaker;
        chat->OnReplyReceived.AddListener([this] { ++repliesStarted; });

        player = world.CreateGameObject("Player");
        player->SetTag("Player");
        player->AddComponent<InputActions>();
        playerCollider = player->AddComponent<SphereCollider>(0.5f);
        WalkIn();
    }

    // No log line of the run holds the chat key or the speech credentials.
    void TearDown() override {
        const auto& speech = world.GetService<speech::SpeechSettings>().credentials;
        test_support::ExpectNoSecretLogged(log(), {"sk-test", speech.accessKeyId, speech.secretAccessKey});
    }

    // The player's character enters the NPC's zone; the conversation view opens after a short wait.
    void WalkIn() {
        dialog->OnTriggerEnter(*playerCollider);
        StepSeconds(0.1);
        ASSERT_TRUE(view->activeSelf());
    }

    void Say(const std::string& line) {
        field->SetText(line);
        send->Press();
    }
    bool StepUntil(const std::function<bool()>& done) { return test_support::StepUntil(world, dt, done); }
    // Lets a little time pass for anything that should not arrive.
    void Linger() { test_support::StepUntil(world, dt, [] { return false; }, 0.3); }
    std::vector<GameObject*> Bubbles() const {
        std::vector<GameObject*> bubbles;
        for (Transform* child : scroll->content->transform().Children()) bubbles.push_back(&child->gameObject());
        return bubbles;
    }

    FakeAiServices fake;
    GameObject* camera = nullptr;
    GameObject* view = nullptr;
    ScrollView* scroll = nullptr;
    InputField* field = nullptr;
    Button* send = nullptr;
    NpcDialog* dialog = nullptr;
    AudioSource* voice = nullptr;
    TextToSpeech* speaker = nullptr;
    ChatTest* chat = nullptr;
    GameObject* player = nullptr;
    Collider* playerCollider = nullptr;
    int repliesStarted = 0;
};

std::string Context() {
    return std::string(ChatTest::kInstructions) +
           "Game Story: The sky fell.\nGame World: Islands\n"
           "The following info is the info about the NPC: \n"
           "NPC Name: Ada\nNPC Occupation: Taxi_Driver\nNPC Talent: Magic\nNPC Personality: Social\n";
}

TEST_F(ConversationTest, TheContextGoesFirstAsAUserMessageThenThePlayersLine) {
    fake.ScriptChat(FakeAiServices::Events({"Hello, traveller."}));
    Say("Hi there");
    EXPECT_EQ(field->GetText(), "") << "the line is cleared once sent";
    ASSERT_TRUE(StepUntil([&] { return chat->isDone && chat->messages.size() == 3; }));

    const auto requests = fake.Requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].json["model"], "gpt-3.5-turbo-0301");
    const nlohmann::json expected = {{{"role", "user"}, {"content", Context()}},
                                     {{"role", "user"}, {"content", "Hi there"}}};
    EXPECT_EQ(requests[0].json["messages"], expected);
    EXPECT_EQ(std::string(ChatTest::kInstructions).size(), 587u);

    EXPECT_EQ(chat->messages.back().Role, "assistant");
    EXPECT_EQ(chat->messages.back().Content, "Hello, traveller.");
    const auto bubbles = Bubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0]->GetName(), "SentBubble(Clone)");
    EXPECT_EQ(npc_test::LabelOf(*bubbles[0])->text, "Hi there");
    EXPECT_EQ(npc_test::LabelOf(*bubbles[1])->text, "Hello, traveller.");
    EXPECT_EQ(repliesStarted, 1);
}

TEST_F(ConversationTest, TheNpcBubbleJoinsTheListHeightOnlyWhenItsReplyIsComplete) {
    fake.ScriptChat(FakeAiServices::Events({"A reply long enough to wrap ", "over several lines of the bubble."}), 3);
    Say("Tell me a story");
    ASSERT_TRUE(StepUntil([&] { return chat->response.find("several") != std::string::npos; }));

    const auto bubbles = Bubbles();
    ASSERT_EQ(bubbles.size(), 2u);
    const float playerHeight = RectOf(*bubbles[0]).size.y;
    const float replyHeight = RectOf(*bubbles[1]).size.y;
    ASSERT_GT(playerHeight, 0.0f);
    ASSERT_GT(replyHeight, playerHeight) << "the long reply wraps";
    EXPECT_FALSE(chat->isDone);
    EXPECT_FLOAT_EQ(RectOf(*bubbles[1]).anchoredPosition.y, -playerHeight);
    EXPECT_FLOAT_EQ(chat->height, playerHeight);
    EXPECT_FLOAT_EQ(scroll->content->size.y, playerHeight);

    fake.Release();
    ASSERT_TRUE(StepUntil([&] { return chat->isDone; }));
    EXPECT_FLOAT_EQ(chat->height, playerHeight + replyHeight);

    fake.ScriptChat(FakeAiServices::Events({"Sure."}));
    Say("Again");
    ASSERT_EQ(Bubbles().size(), 3u);
    EXPECT_FLOAT_EQ(RectOf(*Bubbles()[2]).anchoredPosition.y, -(playerHeight + replyHeight));
    EXPECT_FLOAT_EQ(scroll->GetVerticalNormalizedPosition(), 0.0f);
}

TEST_F(ConversationTest, TheEndMarkerIsCutFromWhatIsShownSpokenAndStoredAndEndsTheTalkFiveSecondsLater) {
    fake.ScriptChat(FakeAiServices::Events({"Goodbye then.", " END_CONVO"}));
    Say("I have to go, bye");
    ASSERT_TRUE(StepUntil([&] { return chat->IsInvoking("EndConvo"); }));
    const float markerTime = world.TimeNow();
    ASSERT_TRUE(StepUntil([&] { return chat->isDone; }));

    EXPECT_EQ(npc_test::LabelOf(*Bubbles()[1])->text, "Goodbye then. ");
    EXPECT_EQ(chat->messages.back().Content, "Goodbye then. ");
    ASSERT_TRUE(StepUntil([&] { return voice->IsPlaying(); }));
    const auto spoken = fake.Requests("/v1/speech");
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0].json["Text"], "Goodbye then. ");
    EXPECT_EQ(spoken[0].json["VoiceId"], "Matthew");

    StepSeconds(markerTime + 4.9 - world.TimeNow());
    EXPECT_TRUE(view->activeSelf());
    EXPECT_FALSE(camera->activeSelf());
    StepSeconds(0.2);
    EXPECT_FALSE(view->activeSelf());
    EXPECT_TRUE(camera->activeSelf());
    EXPECT_TRUE(player->GetComponent<InputActions>()->enabled());
    ASSERT_EQ(chat->messages.size(), 1u) << "the exchange goes, the context stays";
    EXPECT_EQ(chat->messages[0].Content, Context());
}

TEST_F(ConversationTest, EscapeEndsTheTalkAndTheNextOneIsSentWithTheNpcsContextAgain) {
    fake.ScriptChat(FakeAiServices::Events({"Hello."}));
    Say("Hi");
    ASSERT_TRUE(StepUntil([&] { return chat->isDone && chat->messages.size() == 3; }));

    world.GetService<Input>().PressKey(KeyCode::Escape);
    Step();
    EXPECT_FALSE(view->activeSelf());
    EXPECT_TRUE(camera->activeSelf());
    EXPECT_TRUE(player->GetComponent<InputActions>()->enabled()) << "the player has control again";

    WalkIn();
    fake.ScriptChat(FakeAiServices::Events({"Back again?"}));
    Say("Hello again");
    ASSERT_TRUE(StepUntil([&] { return chat->isDone && chat->messages.size() == 3; }));
    const auto requests = fake.Requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 2u);
    const nlohmann::json expected = {{{"role", "user"}, {"content", Context()}},
                                     {{"role", "user"}, {"content", "Hello again"}}};
    EXPECT_EQ(requests[1].json["messages"], expected) << "persona and END_CONVO instruction included";
}

TEST_F(ConversationTest, AReplyWithNoTextAddsNoBubbleHeightAndIsNeitherKeptNorSpoken) {
    fake.ScriptChat(FakeAiServices::Events({"Hello."}));
    Say("Hi");
    ASSERT_TRUE(StepUntil([&] { return chat->isDone && chat->messages.size() == 3; }));
    ASSERT_TRUE(StepUntil([&] { return fake.Requests("/v1/speech").size() == 1; }));

    fake.ScriptChat(FakeAiServices::Events({}));
    Say("...");
    const float afterLine = chat->height;
    ASSERT_TRUE(StepUntil([&] { return fake.Requests("/v1/chat/completions").size() == 2; }));
    Linger();
    EXPECT_FLOAT_EQ(chat->height, afterLine) << "no bubble of its own, and the last one is not counted twice";
    EXPECT_EQ(chat->messages.back().Role, "user");
    EXPECT_EQ(fake.Requests("/v1/speech").size(), 1u);
}

TEST_F(ConversationTest, AReplyThatBreaksOffIsMarkedAndNeitherSpokenNorKept) {
    fake.ScriptChat(FakeAiServices::Events({"Half a", " reply", " lost"}), SIZE_MAX, 3);
    Say("Tell me");
    ASSERT_TRUE(StepUntil([&] { return Bubbles().size() == 2 && chat->isDone; }));
    EXPECT_EQ(npc_test::LabelOf(*Bubbles()[1])->text, std::string("Half a reply") + ChatTest::kBrokenMarker);
    EXPECT_EQ(chat->messages.back().Role, "user") << "not kept as the NPC's reply";
    const float replyHeight = RectOf(*Bubbles()[1]).size.y;
    EXPECT_FLOAT_EQ(chat->height, RectOf(*Bubbles()[0]).size.y + replyHeight) << "the next line goes below it";
    Linger();
    EXPECT_TRUE(fake.Requests("/v1/speech").empty());

    // A request the service refuses outright: the NPC's bubble says only that.
    fake.FailChat(503, R"({"error":"busy"})");
    Say("Hello?");
    ASSERT_TRUE(StepUntil([&] { return Bubbles().size() == 4; }));
    EXPECT_EQ(npc_test::LabelOf(*Bubbles()[3])->text, ChatTest::kBrokenMarker);
}

TEST_F(ConversationTest, SpeakingWritesTheAudioFileAndPlaysItEvenForOneWordOrNone) {
    for (const std::string text : {"Hi", ""}) {
        SCOPED_TRACE("text \"" + text + "\"");
        voice->Stop();
        voice->clip = nullptr;
        speaker->MakeAudioRequest(text);
        ASSERT_TRUE(StepUntil([&] { return voice->IsPlaying(); }));
        EXPECT_NE(voice->clip, nullptr);
        EXPECT_EQ(fake.Requests("/v1/speech").back().json["Text"], text);
        const auto written = Files::ReadAllBytes(world.PersistentDataPath() / "audio.mp3");
        ASSERT_TRUE(written);
        EXPECT_EQ(std::string(written->begin(), written->end()), test_support::SilentMp3());
    }
}

TEST_F(ConversationTest, AFailedSynthesisIsLoggedAndPlaysNothing) {
    fake.AnswerSpeech(500, R"({"message":"internal"})");
    speaker->MakeAudioRequest("Hi");
    ASSERT_TRUE(StepUntil([&] { return log().ContainsSubstring(LogLevel::Exception, "Speech synthesis failed"); }));
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(Files::Exists(world.PersistentDataPath() / "audio.mp3"));
}

}  // namespace
