#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/log/Log.h"

namespace platform {

struct Texture2D;

// The overlay's pictures as OpenGL textures, read once from the PNG files their resource paths name
// ("UI/Crosshair" is UI/Crosshair.png under the resources folder). Needs the window's context current.
class OverlayTextures {
public:
    OverlayTextures(Log& log) : log_(log) {}
    ~OverlayTextures();
    OverlayTextures(const OverlayTextures&) = delete;
    OverlayTextures& operator=(const OverlayTextures&) = delete;

    // The texture of the picture, or 0 when it can't be loaded (logged once per path).
    unsigned Find(const Texture2D& texture, const std::filesystem::path& resourcesRoot);

private:
    unsigned Load(const std::string& path, const std::filesystem::path& resourcesRoot);

    Log& log_;
    std::unordered_map<std::string, unsigned> textures_;  // by resource path; 0 for the ones that failed
};

}  // namespace platform
