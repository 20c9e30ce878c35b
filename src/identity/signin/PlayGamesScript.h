#pragma once

#include <filesystem>
#include <string>

#include "platform/core/Component.h"

// A small e-mail list file. Relative paths are taken inside the device's persistent-data folder.
class PlayGamesScript : public platform::Component {
public:
    std::string email = "player@example.com";
    std::string filePath = "Assets/Data/email.csv";

    // Creates the file with `email` as its first line; an existing file is left unchanged.
    void CreateCsvFileIfNotExists(const std::string& path);
    // Appends `data` and a line break, creating the file if needed.
    void WriteDataToCsvFile(const std::string& path, const std::string& data);

private:
    std::filesystem::path Resolve(const std::string& path) const;
};
