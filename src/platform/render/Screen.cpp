/*
 * Keeps the screen's size and its last frame, which can be read back lazily: SetFrameReader stores
 * a callback, and FrameBuffer() runs it once, checks the size and caches the image. An accepted
 * SetFrameBuffer or SetResolution drops a waiting reader, so an older frame can't replace the
 * newer state.
 */
#include "platform/render/Screen.h"

#include "platform/core/World.h"

namespace platform {

Screen::Screen(World& world) : world_(world) {}

const RgbImage& Screen::FrameBuffer() const {
    if (reader_) {
        // The member is cleared before the call, so a reader that throws is not run again. The
        // explicit nullptr is needed because a moved-from std::function is left in an unspecified
        // state.
        auto reader = std::move(reader_);
        reader_ = nullptr;
        RgbImage frame = reader();
        if (frame.Width() == width_ && frame.Height() == height_) {
            frame_ = std::move(frame);
        } else {
            world_.GetLog().Error("The drawn frame could not be read back at the screen's size (" + std::to_string(width_) +
                                  "x" + std::to_string(height_) + ").");
            frame_ = RgbImage();
        }
    }
    // Also catches the empty image left by a failed read or a new size: at 1920x1080, a 0x0 frame
    // is replaced by one of 1920x1080.
    if (frame_.Width() != width_ || frame_.Height() != height_) frame_ = RgbImage(width_, height_);
    return frame_;
}

bool Screen::SetResolution(int width, int height) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        world_.GetLog().Error("Screen resolution " + std::to_string(width) + "x" + std::to_string(height) +
                              " refused.");
        return false;
    }
    width_ = width;
    height_ = height;
    frame_ = RgbImage();
    reader_ = nullptr;
    return true;
}

bool Screen::SetFrameBuffer(RgbImage frame) {
    if (frame.Width() != width_ || frame.Height() != height_) {
        world_.GetLog().Error("A drawn frame of " + std::to_string(frame.Width()) + "x" + std::to_string(frame.Height()) +
                              " does not match the screen (" + std::to_string(width_) + "x" + std::to_string(height_) +
                              ").");
        return false;
    }
    frame_ = std::move(frame);
    reader_ = nullptr;
    return true;
}

void Screen::SetFrameReader(std::function<RgbImage()> reader) { reader_ = std::move(reader); }

}  // namespace platform
