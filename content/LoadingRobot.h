#pragma once

namespace platform {
class GameObject;
}

namespace content {

// The Robot of the loading overlay: a small robot figure under the overlay's canvas, and the canvas's
// own camera that shows it over the overlay's backdrop, left of the spinner. The overlay puts the
// figure at its fixed place whenever it is shown; the camera looks at that place. Returns the figure.
platform::GameObject* BuildLoadingRobot(platform::GameObject& overlay);

}  // namespace content
