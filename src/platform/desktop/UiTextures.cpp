/*
 * Turns resource paths into OpenGL textures and keeps them until destruction. Find answers from
 * the map when it can; otherwise Load resolves the file, decodes the PNG and uploads it. Failures
 * are stored too, with id 0.
 */
#include "platform/desktop/UiTextures.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/render/RgbImage.h"

namespace platform {

namespace {

// The file a resource path names, or nothing for a path that leads out of the resources folder.
std::optional<std::filesystem::path> FileOf(const std::string& path, const std::filesystem::path& root) {
    // Normalizing first exposes hidden climbs: "UI/../../x" becomes "../x" and is refused, while
    // "UI/../A" becomes "A" and passes.
    std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == "..") {
        return std::nullopt;
    }
    // Any extension counts, so "Icon.v2" stays as it is and gets no ".png".
    if (relative.extension().empty()) relative += ".png";
    return root / relative;
}

}  // namespace

UiTextures::~UiTextures() {
    for (auto& [path, texture] : textures_) {
        // Failed loads hold id 0 and own nothing in OpenGL.
        if (texture.id) glDeleteTextures(1, &texture.id);
    }
}

const UiTexture& UiTextures::Find(const std::string& path, const std::string& picture,
                                  const std::filesystem::path& resourcesRoot) {
    auto found = textures_.find(path);
    if (found != textures_.end()) return found->second;
    const UiTexture loaded = Load(path, resourcesRoot);
    if (!loaded.id) {
        log_.Error("The picture \"" + picture + "\" (\"" + path +
                   "\") could not be loaded; it is drawn as a flat rectangle.");
    }
    // Storing a failure as well prevents a new file read and log line on each call. References
    // into an unordered_map survive later insertions.
    return textures_.emplace(path, loaded).first->second;
}

UiTexture UiTextures::Load(const std::string& path, const std::filesystem::path& resourcesRoot) {
    const auto file = FileOf(path, resourcesRoot);
    if (!file) return {};
    std::ifstream in(*file, std::ios::binary);
    if (!in) return {};
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto image = DecodePngRgba(bytes, log_);
    if (!image) return {};

    UiTexture texture{0, image->width, image->height};
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // No mipmaps are uploaded, and the default minifying filter would need them for the texture to
    // be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->bytes.data());
    // Puts back OpenGL's default for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace platform
