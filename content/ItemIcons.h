#pragma once

#include <memory>
#include <string>

namespace platform {
struct Sprite;
}

namespace content {

// The picture of the item with this id, shown in slots, menus and the description card: the file
// resources/Icons/<id>.png, drawn by scripts/make-icons from its entry in resources/Icons/Icons.json.
// Every item of the catalogue has one; the same id always gives the same sprite.
std::shared_ptr<platform::Sprite> ItemIcon(const std::string& itemId);

// The resource path of an item's picture.
std::string ItemIconPath(const std::string& itemId);

}  // namespace content
