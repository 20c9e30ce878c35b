#pragma once

#include <functional>

#include "platform/render/RgbImage.h"

namespace platform {

class World;

// The device's screen: its size in pixels and the last frame drawn on it. The front end sets the
// size from its window and hands over each drawn frame; headless, the frame stays as last set
// (black at first), so read-backs are deterministic.
class Screen {
public:
    explicit Screen(World& world);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size clears the frame. Sizes below 1 pixel are refused with an error.
    bool SetResolution(int width, int height);

    const RgbImage& FrameBuffer() const;
    // The front end's drawn frame; one of another size is refused with an error.
    bool SetFrameBuffer(RgbImage frame);
    // A drawn frame read only when someone asks for it: the front end keeps the frame until its next
    // one instead of reading every frame back. The reader runs at most once, on the first FrameBuffer().
    void SetFrameReader(std::function<RgbImage()> reader);
    bool HasPendingFrame() const { return static_cast<bool>(reader_); }

private:
    World& world_;
    int width_ = 1920;
    int height_ = 1080;
    mutable RgbImage frame_;  // made at the screen's size on first use
    mutable std::function<RgbImage()> reader_;
};

}  // namespace platform
