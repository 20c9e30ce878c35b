// The game scene's snapshot keys: K saves the world snapshot, L loads it, and the toast says how each
// request ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/NoticeToasts.h"
#include "content/SnapshotKeys.h"
#include "persistence/PersistenceTestUtil.h"
#include "persistence/snapshot/LoadingData.h"
#include "persistence/snapshot/SavingData.h"
#include "persistence/snapshot/SavingTransformObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

using namespace platform;
using ::testing::HasSubstr;

namespace {

class SnapshotKeysTest : public persistence_test::OnlineWorld {
protected:
    void SetUp() override {
        SignIn();
        keys = content::BuildWorldSnapshot(world);
        toasts = content::BuildNoticeToasts(world);
        GameObject* wall = world.CreateGameObject("Wall");
        wall->SetTag(Pellindor::Saving::SavingTransformObject::kTag);
        wall->transform().SetPosition({4, 0, -30});
        Step();
    }
    void Press(KeyCode key) {
        world.GetService<Input>().PressKey(key);
        Step();
        world.GetService<Input>().ReleaseKey(key);
    }
    // The toast's text once a notice is on the screen; empty while none shows. The notices of every
    // kind share one strip, so each check starts with the strip hidden.
    std::string ShownWithin(int frames) {
        GameObject* toast = toasts->alerts.front()->notif.Get();
        EXPECT_FALSE(toast->activeSelf()) << "an earlier notice still shows";
        for (int i = 0; i < frames && !toast->activeSelf(); ++i) Step();
        if (!toast->activeSelf()) return "";
        return toast->transform().GetChild(1)->gameObject().GetComponent<Text>()->text;
    }

    content::SnapshotKeys* keys = nullptr;
    content::NoticeToasts* toasts = nullptr;
};

TEST_F(SnapshotKeysTest, KSavesTheTaggedObjectsAndLReadsThemBackEachWithAToast) {
    Press(KeyCode::K);
    EXPECT_THAT(ShownWithin(20), ::testing::StartsWith("World snapshot saved."));
    const std::string stored = Stored({"all"})["all"];
    EXPECT_THAT(stored, HasSubstr(R"("z":-30.0)")) << "the tagged object was captured before the save";
    EXPECT_EQ(stored, keys->saving->data);

    StepSeconds(4.0);
    Press(KeyCode::L);
    EXPECT_THAT(ShownWithin(20), ::testing::StartsWith("World snapshot loaded"));
    EXPECT_EQ(keys->loading->loadedData, stored);
}

TEST_F(SnapshotKeysTest, AFailedSaveAndAMissingSnapshotAreToldAsSuch) {
    Press(KeyCode::L);
    EXPECT_THAT(ShownWithin(20), HasSubstr("[WARNING] No world snapshot could be loaded."));

    StepSeconds(4.0);
    backend->FailKey("all");
    Press(KeyCode::K);
    EXPECT_THAT(ShownWithin(20), HasSubstr("[ERROR] The world snapshot could not be saved."));
}

}  // namespace
