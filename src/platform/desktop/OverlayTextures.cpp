/*
 * Maps resource paths to OpenGL texture names, loading a picture the first time it is asked for. A
 * lookup turns the path into a file under the given root, decodes the PNG and uploads it, and the
 * outcome, good or bad, goes into one map. That map owns the textures until the destructor deletes
 * them, so the context must still be current then.
 */
#include "platform/desktop/OverlayTextures.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/render/RgbImage.h"
#include "platform/ui/ScreenOverlay.h"

namespace platform {

namespace {

// The file a resource path names, or nothing for a path that leads out of the resources folder.
std::optional<std::filesystem::path> FileOf(const std::string& path, const std::filesystem::path& root) {
    std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    // Normalizing first folds inner "..", so one that leaves the folder ends up in front:
    // "UI/../a" becomes "a" and passes, "UI/../../a" becomes "../a" and is refused.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() || *relative.begin() == "..") {
        return std::nullopt;
    }
    if (relative.extension().empty()) relative += ".png";
    return root / relative;
}

}  // namespace

OverlayTextures::~OverlayTextures() {
    for (auto& [path, texture] : textures_) {
        if (texture) glDeleteTextures(1, &texture);
    }
}

unsigned OverlayTextures::Find(const Texture2D& texture, const std::filesystem::path& resourcesRoot) {
    auto found = textures_.find(texture.path);
    if (found != textures_.end()) return found->second;
    const unsigned loaded = Load(texture.path, resourcesRoot);
    if (!loaded) {
        log_.Error("The overlay picture \"" + texture.name + "\" (\"" + texture.path +
                     "\") could not be loaded; it is drawn as a flat rectangle.");
    }
    // A failure is stored as 0, so its file is not opened again. The key is the path alone: a
    // later call with another root still gets the first result.
    textures_.emplace(texture.path, loaded);
    return loaded;
}

unsigned OverlayTextures::Load(const std::string& path, const std::filesystem::path& resourcesRoot) {
    const auto file = FileOf(path, resourcesRoot);
    if (!file) return 0;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return 0;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto image = RgbImage::DecodePng(bytes, log_);
    if (!image || image->Width() <= 0 || image->Height() <= 0) return 0;

    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The RGB rows are tightly packed. With the default alignment of 4, a row 5 pixels wide (15
    // bytes) would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, image->Width(), image->Height(), 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image->Pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace platform
