/*
 * Checks a pool that fills itself with inactive copies of a template and hands out the first
 * inactive one. Callers take a copy by activating it and return it by deactivating it, so the
 * active flag is the pool's only record of use.
 */
#include <gtest/gtest.h>

#include "ui/effects/ObjPooler.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class ObjPoolerTest : public test_support::WorldFixture {
protected:
    ObjPooler* MakePool(int amount) {
        world.Templates().Register("HitEffect", [](GameObject&) {});
        auto* pool = world.CreateGameObject("pool")->AddComponent<ObjPooler>();
        pool->pooledObject = "HitEffect";
        pool->pooledAmount = amount;
        // The template name and amount are set after AddComponent, so the pool can fill itself
        // correctly only during this step.
        Step();
        return pool;
    }
};

TEST_F(ObjPoolerTest, HandsOutFirstFreeCopyAndGrowsWhenAllAreInUse) {
    ObjPooler* pool = MakePool(10);
    ASSERT_EQ(pool->pooledObjects.size(), 10u);
    EXPECT_EQ(pool->transform().ChildCount(), 10);
    std::vector<GameObject*> inUse;
    for (int i = 0; i < 10; ++i) {
        GameObject* effect = pool->GetPooledObject();
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->activeSelf());
        // Without this the next request would return the same copy, since asking alone does not
        // reserve it.
        effect->SetActive(true);
        inUse.push_back(effect);
    }
    GameObject* eleventh = pool->GetPooledObject();
    EXPECT_EQ(pool->pooledObjects.size(), 11u);
    EXPECT_EQ(eleventh->transform().GetParent(), &pool->transform());
    // Copy 3 and the never activated eleventh are now both free, and the lower index wins.
    inUse[3]->SetActive(false);
    EXPECT_EQ(pool->GetPooledObject(), inUse[3]) << "the first free copy in list order";
    EXPECT_EQ(ObjPooler::instance.Get().Get(), pool);
}

TEST_F(ObjPoolerTest, LastPoolCreatedIsTheInstanceAndADestroyedOneIsNone) {
    MakePool(1);
    ObjPooler* second = MakePool(1);
    EXPECT_EQ(ObjPooler::instance.Get().Get(), second);
    world.Destroy(&second->gameObject());
    Step();
    // The first pool still exists, but it does not take over as the instance.
    EXPECT_FALSE(ObjPooler::instance.Get());
}

}  // namespace
