/*
 * Appends lines to a text file, creating its folders first. Both public methods resolve the path
 * the same way and log a failure instead of throwing.
 */
#include "identity/signin/PlayGamesScript.h"

#include "platform/core/World.h"
#include "platform/data/Files.h"

using namespace platform;

std::filesystem::path PlayGamesScript::Resolve(const std::string& path) const {
    const std::filesystem::path given(path);
    // The relative "Assets/Data/email.csv" lands below the persistent-data folder; an absolute
    // path is used as given.
    return given.is_absolute() ? given : world().PersistentDataPath() / given;
}

void PlayGamesScript::CreateCsvFileIfNotExists(const std::string& path) {
    const auto file = Resolve(path);
    if (Files::Exists(file)) return;
    std::error_code error;
    // If the folders cannot be created, the append is skipped and `error` still describes that
    // first failure.
    if (!Files::CreateDirectories(file.parent_path(), &error) || !Files::AppendLine(file, email, &error)) {
        world().GetLog().Error("The e-mail file could not be created: " + error.message());
    }
}

void PlayGamesScript::WriteDataToCsvFile(const std::string& path, const std::string& data) {
    const auto file = Resolve(path);
    std::error_code error;
    if (!Files::CreateDirectories(file.parent_path(), &error) || !Files::AppendLine(file, data, &error)) {
        world().GetLog().Error("The e-mail file could not be written: " + error.message());
    }
}
