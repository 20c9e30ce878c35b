/*
 * Keeps a list of draw callbacks and rebuilds the list of textures to paint each time Draw runs.
 * Draw drops dead owners, then calls the rest, whose DrawTexture calls append to the commands
 * while drawing_ is set.
 */
#include "platform/ui/ScreenOverlay.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace platform {

std::shared_ptr<Texture2D> Texture2D::Create(std::string name, int width, int height, std::string path) {
    auto texture = std::make_shared<Texture2D>();
    texture->name = std::move(name);
    texture->path = std::move(path);
    texture->width = width;
    texture->height = height;
    return texture;
}

ScreenOverlay::ScreenOverlay(World& world) : world_(world) {}

// The returned id is the one stored with the callback; ids count up from 1 and are not reused
// after Unsubscribe.
int ScreenOverlay::Subscribe(Component* owner, std::function<void()> draw) {
    drawers_.push_back(Drawer{nextId_, Ref<Component>(owner), std::move(draw)});
    return nextId_++;
}

void ScreenOverlay::Unsubscribe(int id) {
    drawers_.erase(std::remove_if(drawers_.begin(), drawers_.end(), [id](const Drawer& d) { return d.id == id; }),
                   drawers_.end());
}

void ScreenOverlay::Draw() {
    commands_.clear();
    // Owners that went away never unsubscribed; forget them.
    drawers_.erase(std::remove_if(drawers_.begin(), drawers_.end(), [](const Drawer& d) { return !d.owner; }),
                   drawers_.end());
    // With the copy, a callback added during the pass first runs in the next one, and one removed
    // during it may still run once.
    const auto drawers = drawers_;  // a callback may subscribe or unsubscribe
    drawing_ = true;
    for (const Drawer& drawer : drawers) {
        Component* owner = drawer.owner.Get();
        // Checked again here because an earlier callback in this pass may have destroyed or
        // disabled the owner.
        if (!owner || !owner->isActiveAndEnabled()) continue;
        world_.RunAs(owner, drawer.draw);
    }
    drawing_ = false;
}

void ScreenOverlay::DrawTexture(const OverlayRect& rect, const std::shared_ptr<const Texture2D>& texture) {
    if (!drawing_) {
        world_.GetLog().Error("ScreenOverlay.DrawTexture was called outside the overlay's drawing; dropped.");
        return;
    }
    if (!texture) return;
    commands_.push_back(OverlayTexture{rect, texture, Color(1.0f)});
}

}  // namespace platform
