/*
 * Covers how groups of objects come into a world: whole scenes through LoadScene, and copies of a
 * registered template through Instantiate. Both are built by callbacks registered under a name,
 * and in both cases the whole group must exist before Awake runs, which Seeker detects. A scene
 * load waits for the end of the frame, so the tests step before looking at its result, while a
 * copy is ready on return. The last test checks the parent and child arithmetic of transforms.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/math/Quaternion.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::StepRecorder;
using ::testing::ElementsAre;

namespace {

class SceneTemplateTest : public test_support::WorldFixture {};

// Finds its neighbour at creation: only works when the whole scene or copy exists before Awake.
struct Seeker : Component {
    bool sawTarget = false;
    void Awake() override { sawTarget = world().Find("target") != nullptr; }
};

TEST_F(SceneTemplateTest, LoadKeepsKeptObjectsDestroysTheRestAndRaisesOnce) {
    std::vector<std::string> events;
    world.Scenes().Register("Menu", [](World& w) { w.CreateGameObject("menu root"); });
    world.Scenes().Register("Game", [](World& w) {
        // Created before its target, so an Awake called straight from AddComponent would find
        // nothing.
        w.CreateGameObject("seeker")->AddComponent<Seeker>();
        w.CreateGameObject("target");
    });
    world.ActiveSceneChanged().Add(
        [&](const std::string& from, const std::string& to) { events.push_back(from + "->" + to); });

    world.LoadScene("Menu");
    EXPECT_EQ(world.Find("menu root"), nullptr) << "a load happens at the end of the frame";
    Step();
    ASSERT_NE(world.Find("menu root"), nullptr);
    GameObject* kept = world.CreateGameObject("services");
    world.DontDestroyOnLoad(kept);
    // Never marked itself: it must survive the load only because its parent does.
    GameObject* keptChild = world.CreateGameObject("child", &kept->transform());
    // Becomes false once the object is destroyed, which a plain pointer could not show.
    Ref<GameObject> menuRoot(world.Find("menu root"));

    world.LoadScene("Game");
    Step();
    EXPECT_FALSE(menuRoot);
    EXPECT_EQ(world.Find("services"), kept);
    EXPECT_EQ(world.Find("services/child"), keptChild);
    EXPECT_EQ(world.ActiveSceneName(), "Game");
    // The first load starts from a scene with no name, hence the empty left side. One entry for
    // each load shows that the event isn't raised twice.
    EXPECT_THAT(events, ElementsAre("->Menu", "Menu->Game"));
    auto* seeker = world.FindObjectOfType<Seeker>();
    ASSERT_NE(seeker, nullptr);
    EXPECT_TRUE(seeker->sawTarget);

    // An unknown name is logged, and the current scene stays active.
    world.LoadScene("Nowhere");
    Step();
    EXPECT_EQ(world.ActiveSceneName(), "Game");
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "'Nowhere'"));
}

TEST_F(SceneTemplateTest, InstantiateNamesCopiesAndActivatesTheWholeCopy) {
    std::vector<std::string> journal;
    world.Templates().Register("Crate", [&](GameObject& root) {
        root.AddComponent<Seeker>();
        GameObject* target = root.world().CreateGameObject("target", &root.transform());
        target->transform().SetLocalPosition({0, 1, 0});
        target->AddComponent<StepRecorder>(&journal, "inner");
    });
    GameObject* copy = world.Instantiate("Crate", {5, 0, 0}, Euler(0, 90, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Crate(Clone)");
    EXPECT_TRUE(copy->GetComponent<Seeker>()->sawTarget);
    // One pair of entries only: building the prototype ran neither Awake nor OnEnable.
    EXPECT_THAT(journal, ElementsAre("inner.Awake", "inner.OnEnable"));
    glm::vec3 inner = copy->transform().GetChild(0)->GetPosition();
    // The inner object sits on the axis of the turn, at local (0,1,0), so the 90 degrees don't
    // move it and its world position is (5,1,0).
    EXPECT_NEAR(inner.x, 5.0f, 1e-5f);
    EXPECT_NEAR(inner.y, 1.0f, 1e-5f);

    // The prototype is built once, stays inactive and is invisible to look-ups.
    journal.clear();
    const GameObject* proto = world.Prototype("Crate");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(world.Prototype("Crate"), proto);
    EXPECT_TRUE(journal.empty());
    // Only the copy's Seeker is counted, although the prototype has one as well.
    EXPECT_EQ(world.FindObjectsOfType<Seeker>(true).size(), 1u);

    EXPECT_EQ(world.Instantiate("Missing"), nullptr);
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "'Missing' is not registered"));
}

TEST_F(SceneTemplateTest, TransformHierarchyKeepsOrWorldPose) {
    GameObject* parent = world.CreateGameObject("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Euler(0, 90, 0));
    GameObject* child = world.CreateGameObject("child");
    child->transform().SetPosition({10, 0, 1});

    // With true the world pose is kept and the local one recomputed.
    child->transform().SetParent(&parent->transform(), true);
    glm::vec3 local = child->transform().GetLocalPosition();
    EXPECT_NEAR(local.x, -1.0f, 1e-5f) << "world (10,0,1) is 1 unit to the parent's left";
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);

    GameObject* other = world.CreateGameObject("other");
    other->transform().SetLocalPosition({0, 0, 2});
    other->transform().SetParent(&parent->transform(), false);
    glm::vec3 world2 = other->transform().GetPosition();
    // With false the local position (0,0,2) is kept. The parent's forward is world +x, so two
    // units along it from x = 10 give 12.
    EXPECT_NEAR(world2.x, 12.0f, 1e-5f);
    EXPECT_NEAR(parent->transform().Forward().x, 1.0f, 1e-5f);

    other->transform().SetAsFirstSibling();
    EXPECT_EQ(parent->transform().GetChild(0), &other->transform());
    // Moving the other child to the front pushes this one from index 0 to 1.
    EXPECT_EQ(child->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(parent->transform().GetChild(5), nullptr);

    parent->transform().SetParent(&child->transform());
    // The child already hangs under this parent, so the call is refused and the parent stays a
    // root.
    EXPECT_EQ(parent->transform().GetParent(), nullptr) << "no cycles";
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "own descendant"));

    child->transform().LookAt(glm::vec3(10, 0, 5));
    // The child is still at world (10,0,1), so the target lies straight along +z. The result is in
    // world space, in spite of the parent's turn.
    EXPECT_NEAR(child->transform().Forward().z, 1.0f, 1e-5f);
}

}  // namespace
