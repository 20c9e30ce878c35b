#include "content/ItemIcons.h"

#include <map>

#include "platform/ui/Graphic.h"

using namespace platform;

namespace content {

namespace {
constexpr float kIconSize = 64.0f;
}  // namespace

std::string ItemIconPath(const std::string& itemId) { return "Icons/" + itemId; }

std::shared_ptr<Sprite> ItemIcon(const std::string& itemId) {
    // Sprites are shared read-only assets, like materials: one per id serves every device.
    static std::map<std::string, std::shared_ptr<Sprite>> icons;
    auto& icon = icons[itemId];
    if (!icon) {
        icon = Sprite::Create(itemId + " icon", glm::vec2(kIconSize));
        icon->texture = ItemIconPath(itemId);
    }
    return icon;
}

}  // namespace content
