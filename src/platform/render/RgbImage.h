#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Log;
class Screen;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 24-bit RGB image in memory. Pixel (0, 0) is the bottom-left one, as on the screen; PNG files
// are written and read with the top row first, so they come out upright.
class RgbImage {
public:
    RgbImage() = default;
    RgbImage(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<Rgb>& Pixels() const { return pixels_; }  // bottom row first
    std::vector<Rgb>& MutablePixels() { return pixels_; }

    Rgb GetPixel(int x, int y) const;  // black outside the image
    void SetPixel(int x, int y, Rgb color);  // ignored outside the image
    void Fill(Rgb color);

    // Copies the rectangle (x, y, width, height) of the screen's last drawn frame to (destX, destY).
    // A rectangle outside the screen or the image is refused with an error and copies nothing.
    bool ReadPixels(const Screen& screen, int x, int y, int width, int height, int destX, int destY, Log& log);

    // PNG bytes (empty with an error logged when encoding fails or the image is empty).
    std::vector<uint8_t> EncodeToPng(Log& log) const;
    // An image from PNG bytes; nothing (with an error logged) for bytes that are not a PNG.
    static std::optional<RgbImage> DecodePng(const std::vector<uint8_t>& bytes, Log& log);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

// A picture with its transparency, as textures take it: RGBA bytes, bottom row first.
struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// The pixels of PNG bytes with their alpha (opaque where the file has none); nothing (with an error
// logged) for bytes that are not a PNG.
std::optional<RgbaPixels> DecodePngRgba(const std::vector<uint8_t>& bytes, Log& log);

}  // namespace platform
