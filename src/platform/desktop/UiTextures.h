#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/log/Log.h"

namespace platform {

// A picture uploaded for drawing; id 0 when it could not be loaded.
struct UiTexture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
};

// The pictures of sprites and of the screen overlay as OpenGL textures with their transparency, read
// once from the PNG files their resource paths name ("UI/Crosshair" is UI/Crosshair.png under the
// resources folder). Needs the window's context current.
class UiTextures {
public:
    explicit UiTextures(Log& log) : log_(log) {}
    ~UiTextures();
    UiTextures(const UiTextures&) = delete;
    UiTextures& operator=(const UiTextures&) = delete;

    // The texture of a resource path; one that can't be loaded is logged once, naming `picture`, and
    // is drawn as a flat rectangle.
    const UiTexture& Find(const std::string& path, const std::string& picture,
                          const std::filesystem::path& resourcesRoot);

private:
    UiTexture Load(const std::string& path, const std::filesystem::path& resourcesRoot);

    Log& log_;
    std::unordered_map<std::string, UiTexture> textures_;  // by resource path
};

}  // namespace platform
