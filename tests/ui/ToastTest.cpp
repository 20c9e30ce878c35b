/*
 * Checks toasts that fill in a label and a sprite by alert type, show for a second and hide again.
 * MakeToast builds the object tree the component expects, ShowTime starts a showing, and the
 * stepped seconds decide when it ends. Showing again restarts the time, and a missing label is
 * logged without stopping the toast.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/Graphic.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"
#include "ui/toasts/NotifAlert.h"

using namespace platform;

namespace {

class ToastTest : public test_support::WorldFixture {
protected:
    // A toast object: an image, an icon child and the label child at index 1.
    NotifAlert* MakeToast(AlertTypeEnum type, const std::string& message, bool withLabel = true) {
        // The component sits on the owner and not on the notif object, so it stays active while
        // the part it shows is hidden.
        GameObject* owner = world.CreateGameObject("Alert");
        GameObject* notif = world.CreateGameObject("Notif", &owner->transform());
        notif->AddComponent<Image>();
        // Creation order matters: the icon takes child index 0, which puts the label at index 1,
        // where LabelText looks for it.
        world.CreateGameObject("Icon", &notif->transform());
        GameObject* label = world.CreateGameObject("Label", &notif->transform());
        if (withLabel) label->AddComponent<Text>();
        notif->SetActive(false);
        auto* toast = owner->AddComponent<NotifAlert>();
        toast->notif = notif;
        toast->type = type;
        toast->message = message;
        for (size_t i = 0; i < sprites.size(); ++i) toast->alertImg[i] = sprites[i];
        return toast;
    }
    static std::string LabelText(const NotifAlert& toast) {
        return toast.notif->transform().GetChild(1)->gameObject().GetComponent<Text>()->text;
    }

    // Indexed by the numeric value of AlertTypeEnum, both when handed to the toast and in the
    // sprite check, so the order here has to match the enumerators.
    std::array<std::shared_ptr<Sprite>, 4> sprites{Sprite::Create("info"), Sprite::Create("warning"),
                                                   Sprite::Create("error"), Sprite::Create("success")};
};

TEST_F(ToastTest, EachTypeShowsItsPrefixAndSpriteForItsTimeThenHides) {
    struct Case {
        AlertTypeEnum type;
        const char* shown;
    };
    const Case cases[] = {{AlertTypeEnum::INFO, "[INFORMATION] Room copied"},
                          {AlertTypeEnum::WARNING, "[WARNING] Room copied"},
                          {AlertTypeEnum::ERROR, "[ERROR] Room copied"},
                          {AlertTypeEnum::SUCCES, "Room copied"}};
    for (const Case& c : cases) {
        NotifAlert* toast = MakeToast(c.type, "Room copied");
        // Lets the new component start before it is asked to show.
        Step();
        toast->ShowTime();
        EXPECT_TRUE(toast->notif->activeSelf());
        EXPECT_EQ(LabelText(*toast), c.shown);
        EXPECT_EQ(toast->notif->GetComponent<Image>()->sprite, sprites[static_cast<size_t>(c.type)]);
    }

    NotifAlert* warning = MakeToast(AlertTypeEnum::WARNING, "Low health");
    Step();
    warning->ShowTime();
    StepSeconds(0.9);
    EXPECT_TRUE(warning->notif->activeSelf());
    // 0.9 s and 0.2 s lie on either side of the one-second limit, 1.1 s in total.
    StepSeconds(0.2);
    EXPECT_FALSE(warning->notif->activeSelf()) << "shown for 1 s, then hidden without a fade";
}

TEST_F(ToastTest, AToastShownAgainWhileShowingStaysItsFullTime) {
    NotifAlert* toast = MakeToast(AlertTypeEnum::INFO, "first");
    Step();
    toast->ShowTime();
    StepSeconds(0.5);
    toast->message = "second";
    toast->ShowTime();
    // The first showing would end at 1.0 s and the second at 1.5 s. This check falls at 1.25 s,
    // between the two, and the last one at 1.75 s, after both.
    StepSeconds(0.75);
    EXPECT_TRUE(toast->notif->activeSelf()) << "the first show's end does not cut the second short";
    EXPECT_EQ(LabelText(*toast), "[INFORMATION] second");
    StepSeconds(0.5);
    EXPECT_FALSE(toast->notif->activeSelf());
}

TEST_F(ToastTest, AToastWithoutItsLabelStillShowsAndHidesAndSaysWhy) {
    // The label object is still created at index 1; it only lacks its Text component.
    NotifAlert* toast = MakeToast(AlertTypeEnum::INFO, "hello", false);
    Step();
    toast->ShowTime();
    EXPECT_TRUE(toast->notif->activeSelf());
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "no text label"));
    StepSeconds(1.1);
    EXPECT_FALSE(toast->notif->activeSelf());
}

}  // namespace
