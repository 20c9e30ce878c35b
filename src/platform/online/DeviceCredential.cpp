/*
 * Keeps one secret file through its life: LoadOrCreate reads or makes it, Confirm rewrites it with
 * one more environment, and KeepAside or Remove takes it away, after which the next LoadOrCreate
 * makes a new secret. Loading throws when it fails, while the other steps only log. A Loaded is a
 * snapshot, and Confirm writes the file from it without reading the file again.
 */
#include "platform/online/DeviceCredential.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/data/Files.h"
#include "platform/log/Log.h"
#include "platform/online/DeviceSecrets.h"
#include "platform/online/OnlineErrors.h"

namespace platform {

namespace {
constexpr size_t kCredentialBytes = 32;
constexpr size_t kCredentialHexLength = kCredentialBytes * 2;

// A new secret gives "<secret>\n[]". The empty list is written out because ReadAccepted takes an
// empty second line for an old file, which counts as accepted in kEnvironmentOfOldFiles.
std::string FileText(const std::string& secret, const std::vector<std::string>& acceptedIn) {
    return secret + "\n" + nlohmann::json(acceptedIn).dump();
}

// The environments of the second line; nothing when it is not a list of names.
std::optional<std::vector<std::string>> ReadAccepted(const std::string& line) {
    if (line.empty()) return std::vector<std::string>{DeviceCredential::kEnvironmentOfOldFiles};
    // With exceptions turned off, broken JSON parses to a discarded value. That is not an array,
    // so it is refused like any other wrong content.
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& name : json) {
        if (!name.is_string()) return std::nullopt;
        names.push_back(name.get<std::string>());
    }
    return names;
}
}  // namespace

bool DeviceCredential::Loaded::AcceptedIn(const std::string& environment) const {
    return std::find(acceptedIn.begin(), acceptedIn.end(), environment) != acceptedIn.end();
}

bool DeviceCredential::Exists() const { return Files::Exists(file_); }

DeviceCredential::Loaded DeviceCredential::LoadOrCreate(Log& log) {
    std::error_code error;
    if (Exists()) {
        auto text = Files::ReadAllText(file_, &error);
        if (!text) {
            const std::string message = "The device credential could not be read: " + error.message();
            log.Error(message);
            throw RequestFailedException(OnlineError::Unavailable, message);
        }
        const auto newline = text->find('\n');
        // Without a newline this is substr(0, npos), the whole text, which is how a file holding
        // the secret alone is read.
        const std::string secret = text->substr(0, newline);
        auto accepted =
            ReadAccepted(newline == std::string::npos ? std::string() : text->substr(newline + 1));
        if (!DeviceSecrets::IsHex(secret, kCredentialHexLength) || !accepted) {
            // Left as it is: replacing it would silently cut the device off from its player.
            const std::string message =
                "The device credential file is damaged; anonymous sign-in is refused until it is repaired or "
                "cleared.";
            log.Error(message);
            throw AuthenticationException(OnlineError::InvalidCredential, message);
        }
        return Loaded{secret, std::move(*accepted)};
    }
    std::string secret = DeviceSecrets::RandomHex(kCredentialBytes);
    if (!Files::WriteFileAtomic(file_, FileText(secret, {}), 0600, &error)) {
        const std::string message = "The device credential could not be stored: " + error.message();
        log.Error(message);
        throw RequestFailedException(OnlineError::Unavailable, message);
    }
    // The empty list makes AcceptedIn false for every environment until Confirm has stored one and
    // the file is loaded again.
    return Loaded{std::move(secret), {}};
}

void DeviceCredential::Confirm(const Loaded& loaded, const std::string& environment, Log& log) {
    // Spares a file write on repeated sign-ins and keeps a name from being listed twice.
    if (loaded.AcceptedIn(environment)) return;
    std::vector<std::string> accepted = loaded.acceptedIn;
    accepted.push_back(environment);
    std::error_code error;
    if (!Files::WriteFileAtomic(file_, FileText(loaded.secret, accepted), 0600, &error)) {
        // Harmless: the next sign-in finds the player all the same.
        log.Warning("The device credential could not be marked as accepted: " + error.message());
    }
}

std::optional<std::filesystem::path> DeviceCredential::KeepAside(Log& log) {
    auto aside = file_;
    // Appends to the file name and adds no path separator, so the renamed file stays in the same
    // folder.
    aside += ".missing-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    if (error) {
        log.Error("The device credential could not be set aside: " + error.message());
        return std::nullopt;
    }
    return aside;
}

void DeviceCredential::Remove(Log& log) {
    std::error_code error;
    std::filesystem::remove(file_, error);
    // A file that is already gone is no error to filesystem::remove, so nothing is logged then.
    if (error) log.Error("The device credential could not be removed: " + error.message());
}

}  // namespace platform
