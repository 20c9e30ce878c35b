#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace platform {

class Component;
class World;

// A picture drawn straight on the screen overlay (a crosshair): shared and compared by identity.
struct Texture2D {
    std::string name;
    std::string path;  // resource path of the image
    int width = 0;
    int height = 0;

    static std::shared_ptr<Texture2D> Create(std::string name, int width, int height, std::string path = "");
};

// A rectangle in overlay coordinates: pixels from the screen's top left corner, y growing down.
struct OverlayRect {
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
};

struct OverlayTexture {
    OverlayRect rect;
    std::shared_ptr<const Texture2D> texture;
    Color color{1.0f};
};

// Immediate-mode drawing over everything else on the screen. Components subscribe a draw callback;
// each time the overlay is drawn (once per frame the front end shows, after the widgets) the list
// of the last drawing is cleared and the callbacks of active, enabled owners run in subscription
// order, calling DrawTexture. The front end paints the list; tests read it.
class ScreenOverlay {
public:
    explicit ScreenOverlay(World& world);

    int Subscribe(Component* owner, std::function<void()> draw);
    void Unsubscribe(int id);

    // Runs the drawing callbacks (the front end calls it; tests may too).
    void Draw();
    // Only from inside a drawing callback; elsewhere logged as an error and dropped.
    void DrawTexture(const OverlayRect& rect, const std::shared_ptr<const Texture2D>& texture);

    const std::vector<OverlayTexture>& Commands() const { return commands_; }

private:
    struct Drawer {
        int id;
        Ref<Component> owner;
        std::function<void()> draw;
    };
    World& world_;
    std::vector<Drawer> drawers_;
    std::vector<OverlayTexture> commands_;
    int nextId_ = 1;
    bool drawing_ = false;
};

}  // namespace platform
