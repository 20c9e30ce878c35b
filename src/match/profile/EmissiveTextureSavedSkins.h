#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/Color.h"

// One skin preset: a texture offset and two colours.
struct EmissiveTextureSavedSkin {
    std::string Name;
    glm::vec2 Offset{0.0f};
    platform::Color MainColour{1.0f};
    platform::Color SecondaryColour{1.0f};
};

// A data asset of skin presets. The game keeps the type for authored files; nothing reads it yet.
struct SO_EmissiveTextureSavedSkins {
    static constexpr const char* kResourceType = "SO_EmissiveTextureSavedSkins";
    static std::optional<SO_EmissiveTextureSavedSkins> FromJson(const nlohmann::json& json,
                                                                platform::Log& log);

    std::vector<EmissiveTextureSavedSkin> Skins;
};
