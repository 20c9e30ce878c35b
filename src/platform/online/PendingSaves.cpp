#include "platform/online/PendingSaves.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/data/Files.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineWire.h"

namespace platform {

PendingSaves::PendingSaves(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) {
    Read();
}

void PendingSaves::Add(Save save) {
    saves_.push_back(std::move(save));
    Write();
}

const PendingSaves::Save* PendingSaves::FirstFor(const std::string& playerId) const {
    for (const auto& save : saves_) {
        if (save.playerId == playerId) return &save;
    }
    return nullptr;
}

void PendingSaves::RemoveFirstFor(const std::string& playerId) {
    for (auto it = saves_.begin(); it != saves_.end(); ++it) {
        if (it->playerId == playerId) {
            saves_.erase(it);
            Write();
            return;
        }
    }
}

void PendingSaves::Read() {
    if (!Files::Exists(file_)) return;
    std::error_code error;
    auto text = Files::ReadAllText(file_, &error);
    auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    std::deque<Save> read;
    bool whole = json.is_object() && json.contains("saves") && json["saves"].is_array();
    for (const auto& item : whole ? json["saves"] : nlohmann::json::array()) {
        Save save;
        if (!item.is_object() || !item.contains("player") || !item["player"].is_string() ||
            !item.contains("entries") || !item["entries"].is_object()) {
            whole = false;
            break;
        }
        save.playerId = item["player"].get<std::string>();
        for (const auto& [key, value] : item["entries"].items()) {
            auto decoded = online_wire::DecodeValue(value);
            if (!decoded) {
                whole = false;
                break;
            }
            save.entries.emplace_back(key, std::move(*decoded));
        }
        read.push_back(std::move(save));
    }
    if (!whole) {
        auto aside = file_;
        aside += ".damaged";
        std::filesystem::rename(file_, aside, error);
        log_.Error("The saves kept for the online service could not be read; the file was set aside as " +
                   aside.filename().string() + ".");
        return;
    }
    saves_ = std::move(read);
    if (!saves_.empty()) {
        log_.Info(std::to_string(saves_.size()) +
                  " saves kept from an earlier run wait for the online service.");
    }
}

void PendingSaves::Write() {
    std::error_code error;
    if (saves_.empty()) {
        std::filesystem::remove(file_, error);
        if (error) log_.Error("The kept saves' file could not be removed: " + error.message());
        return;
    }
    nlohmann::json saves = nlohmann::json::array();
    for (const auto& save : saves_) {
        nlohmann::json entries = nlohmann::json::object();
        for (const auto& [key, text] : save.entries) entries[key] = online_wire::EncodeValue(text);
        saves.push_back({{"player", save.playerId}, {"entries", std::move(entries)}});
    }
    const std::string text = nlohmann::json{{"saves", std::move(saves)}}.dump();
    if (!Files::WriteFileAtomic(file_, text, 0600, &error)) {
        log_.Error("The saves waiting for the online service could not be written to the device (" +
                   error.message() + "); they are kept until the game ends.");
    }
}

}  // namespace platform
