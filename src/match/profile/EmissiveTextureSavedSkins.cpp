/*
 * Turns a JSON list of skin presets into an asset, all or nothing. A colour of the wrong length is
 * logged and gives nullopt, while a missing key or a value of the wrong type throws from the JSON
 * library. An empty list gives an empty asset.
 */
#include "match/profile/EmissiveTextureSavedSkins.h"

namespace {

// [r, g, b, a] or [r, g, b] with alpha 1.
std::optional<platform::Color> ReadColour(const nlohmann::json& value) {
    // This check also bounds the loop below to the four channels of a Color.
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return std::nullopt;
    platform::Color colour(1.0f);
    for (size_t i = 0; i < value.size(); ++i) colour[static_cast<int>(i)] = value.at(i).get<float>();
    return colour;
}

}  // namespace

std::optional<SO_EmissiveTextureSavedSkins> SO_EmissiveTextureSavedSkins::FromJson(const nlohmann::json& json,
                                                                                   platform::Log& log) {
    SO_EmissiveTextureSavedSkins asset;
    for (const auto& entry : json.at("Skins")) {
        EmissiveTextureSavedSkin skin;
        skin.Name = entry.at("Name").get<std::string>();
        const auto& offset = entry.at("Offset");
        // Entries of the offset after the second are ignored.
        skin.Offset = glm::vec2(offset.at(0).get<float>(), offset.at(1).get<float>());
        auto main = ReadColour(entry.at("MainColour"));
        auto secondary = ReadColour(entry.at("SecondaryColour"));
        if (!main || !secondary) {
            log.Error("Skin preset '" + skin.Name + "' has a colour that is not 3 or 4 numbers.");
            return std::nullopt;
        }
        skin.MainColour = *main;
        skin.SecondaryColour = *secondary;
        asset.Skins.push_back(std::move(skin));
    }
    return asset;
}
