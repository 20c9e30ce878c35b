#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "items/Consumable1.h"
#include "items/Item1.h"
#include "platform/data/Resources.h"
#include "platform/render/RgbImage.h"
#include "platform/ui/Graphic.h"
#include "support/WorldFixture.h"
#include "waves/enemies/EnemyAI.h"

using namespace platform;

namespace {

class ItemIconsTest : public test_support::WorldFixture {
protected:
    // Whether the sprite's picture is a PNG in the resources with some clear and some opaque pixels.
    ::testing::AssertionResult IsAPicture(const std::shared_ptr<Sprite>& sprite) {
        if (!sprite || sprite->texture.empty()) return ::testing::AssertionFailure() << "no picture";
        const auto file = world.GetResources().Root() / (sprite->texture + ".png");
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        const auto pixels = DecodePngRgba(bytes, log());
        if (!pixels) return ::testing::AssertionFailure() << "no PNG at " << sprite->texture;
        int clear = 0, opaque = 0;
        for (size_t i = 3; i < pixels->bytes.size(); i += 4) {
            clear += pixels->bytes[i] == 0 ? 1 : 0;
            opaque += pixels->bytes[i] == 255 ? 1 : 0;
        }
        if (clear == 0 || opaque == 0)
            return ::testing::AssertionFailure() << sprite->texture << " is a flat block";
        return ::testing::AssertionSuccess();
    }
};

// Every item the game can make (guns, tools, materials, seeds, buildings, consumables: every template
// with an item that is not an enemy) shows a picture of its own in slots, menus and the item card.
TEST_F(ItemIconsTest, EveryItemOfTheGameHasAPictureOfItsOwn) {
    content::RegisterGameContent(world);
    int items = 0;
    for (const std::string& name : world.Templates().Names()) {
        const GameObject* prototype = world.Prototype(name);
        const Item1* item = prototype ? prototype->GetComponent<Item1>() : nullptr;
        if (!item || prototype->GetComponent<EnemyAI>()) continue;
        ++items;
        SCOPED_TRACE(name + " (" + item->id + ")");
        EXPECT_TRUE(IsAPicture(item->icon));
        for (const auto& upgrade : item->upgradeIcon) EXPECT_TRUE(IsAPicture(upgrade));
        if (const auto* drink = prototype->GetComponent<Consumable1>()) {
            for (const auto& level : drink->icons) EXPECT_TRUE(IsAPicture(level));
        }
    }
    EXPECT_GT(items, 8);
}

}  // namespace
