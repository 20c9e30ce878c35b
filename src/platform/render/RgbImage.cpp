/*
 * Keeps an RGB picture bottom row first and moves it to and from PNG files, whose rows run top
 * first. Each crossing between the two therefore turns the rows over, in EncodeToPng, DecodePng
 * and DecodePngRgba. Both decoders go through ReadPng, which checks the bytes and the size and
 * leaves the rows in file order for its caller to turn. Failures are logged and come back as
 * false, an empty vector or nullopt.
 */
#include "platform/render/RgbImage.h"

#include <png.h>

#include <cstring>

#include "platform/log/Log.h"
#include "platform/render/Screen.h"

namespace platform {

// A width or height below 1 leaves the image at 0 x 0 with no pixels, so the size and the pixel
// count always agree here. The factors are widened before multiplying, so the product is not
// computed in int.
RgbImage::RgbImage(int width, int height) {
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Rgb{});
    }
}

Rgb RgbImage::GetPixel(int x, int y) const {
    // This test also covers an empty image, where no coordinate is below the width. The index
    // counts whole rows first: in an image 4 wide, pixel (1, 2) is at 2 * 4 + 1 = 9.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{};
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void RgbImage::SetPixel(int x, int y, Rgb color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = color;
}

void RgbImage::Fill(Rgb color) { std::fill(pixels_.begin(), pixels_.end(), color); }

bool RgbImage::ReadPixels(const Screen& screen, int x, int y, int width, int height, int destX, int destY, Log& log) {
    const RgbImage& frame = screen.FrameBuffer();
    // In 64 bits, so huge arguments cannot overflow the bounds test.
    const auto fits = [](long long at, long long size, long long limit) { return at >= 0 && size > 0 && at + size <= limit; };
    // The far edge may touch the limit: on a frame 1920 wide, x = 1918 with width 2 fits and x =
    // 1919 does not. A width or height of 0 is refused too.
    const bool sourceInside = fits(x, width, frame.Width()) && fits(y, height, frame.Height());
    const bool destInside = fits(destX, width, width_) && fits(destY, height, height_);
    if (!sourceInside || !destInside) {
        log.Error("ReadPixels: the rectangle (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                  std::to_string(width) + ", " + std::to_string(height) + ") does not fit the screen (" +
                  std::to_string(frame.Width()) + "x" + std::to_string(frame.Height()) + ") or the image (" +
                  std::to_string(width_) + "x" + std::to_string(height_) + ").");
        return false;
    }
    // Both rectangles were checked as a whole beforehand, so no pixel is dropped halfway and a
    // refused call leaves the image untouched.
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) SetPixel(destX + col, destY + row, frame.GetPixel(x + col, y + row));
    }
    return true;
}

std::vector<uint8_t> RgbImage::EncodeToPng(Log& log) const {
    if (width_ <= 0 || height_ <= 0) {
        log.Error("EncodeToPng: the image is empty.");
        return {};
    }
    // libpng takes rows top first; ours are stored bottom first.
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
    // With 3 rows, output row 0 is copied from stored row 2. The copy relies on Rgb being exactly
    // three bytes in r, g, b order, which is what PNG_FORMAT_RGB expects.
    for (int y = 0; y < height_; ++y) {
        const Rgb* src = &pixels_[static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_)];
        std::memcpy(&rows[static_cast<size_t>(y) * static_cast<size_t>(width_) * 3], src, static_cast<size_t>(width_) * 3);
    }
    png_image image;
    // libpng needs the control structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no output buffer this call only reports the size needed; the second call does the
    // writing. A row stride of 0 tells libpng that the rows are packed without gaps.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr)) {
        log.Error(std::string("EncodeToPng failed: ") + image.message);
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), 0, nullptr)) {
        log.Error(std::string("EncodeToPng failed: ") + image.message);
        png_image_free(&image);
        return {};
    }
    // The second call sets size to the bytes really written, so the vector ends exactly where the
    // PNG does.
    bytes.resize(size);
    return bytes;
}

namespace {

// A PNG's rows, top first, in libpng's pixel `format`.
struct PngRows {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// The format decides the bytes per pixel, 3 for RGB and 4 for RGBA, and libpng converts whatever
// the file holds to it. Callers can count on a width and height of at least 1 when they get a
// result.
std::optional<PngRows> ReadPng(const std::vector<uint8_t>& bytes, png_uint_32 format, Log& log) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        log.Error(std::string("DecodePng: not a PNG image") + (bytes.empty() ? " (no bytes)." : std::string(": ") + image.message));
        png_image_free(&image);
        return std::nullopt;
    }
    // Set only after the header is read, because that step fills in the file's own format.
    // PNG_IMAGE_SIZE below depends on it.
    image.format = format;
    // Refuse absurd sizes from a damaged header before allocating.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        log.Error("DecodePng: the image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                  " is not supported.");
        // Reading has begun but will not be finished, so libpng's state must be released here.
        png_image_free(&image);
        return std::nullopt;
    }
    // At the largest accepted size RGBA takes 16384 * 16384 * 4 = 1073741824 bytes, which still
    // fits the 32-bit arithmetic of the size macro.
    PngRows rows{static_cast<int>(image.width), static_cast<int>(image.height),
                 std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    // When RGB is asked of a file with alpha and no background is given, libpng blends onto what
    // the buffer already holds. The vector starts as zeros, so transparent parts come out black.
    if (!png_image_finish_read(&image, nullptr, rows.bytes.data(), 0, nullptr)) {
        log.Error(std::string("DecodePng failed: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    return rows;
}

}  // namespace

std::optional<RgbImage> RgbImage::DecodePng(const std::vector<uint8_t>& bytes, Log& log) {
    const auto rows = ReadPng(bytes, PNG_FORMAT_RGB, log);
    if (!rows) return std::nullopt;
    RgbImage result(rows->width, rows->height);
    for (int y = 0; y < result.height_; ++y) {
        const uint8_t* row = &rows->bytes[static_cast<size_t>(y) * static_cast<size_t>(result.width_) * 3];
        for (int x = 0; x < result.width_; ++x) {
            // File row 0 is the top one and lands at y = height - 1.
            result.SetPixel(x, result.height_ - 1 - y, Rgb{row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
        }
    }
    return result;
}

// Works like DecodePng but keeps alpha and copies whole rows, since source and result share the
// same four-byte layout.
std::optional<RgbaPixels> DecodePngRgba(const std::vector<uint8_t>& bytes, Log& log) {
    auto rows = ReadPng(bytes, PNG_FORMAT_RGBA, log);
    if (!rows) return std::nullopt;
    RgbaPixels result{rows->width, rows->height, std::vector<uint8_t>(rows->bytes.size())};
    const size_t stride = static_cast<size_t>(rows->width) * 4;
    for (int y = 0; y < rows->height; ++y) {
        std::memcpy(&result.bytes[static_cast<size_t>(rows->height - 1 - y) * stride],
                    &rows->bytes[static_cast<size_t>(y) * stride], stride);
    }
    return result;
}

}  // namespace platform
