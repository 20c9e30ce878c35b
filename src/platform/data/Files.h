#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Whole-file reads and writes for device data. None of them throws on an I/O failure: they answer
// false or an empty optional, and fill `error` (when given) with the reason so the caller can log it.
namespace platform::Files {

bool Exists(const std::filesystem::path& path);

std::optional<std::vector<uint8_t>> ReadAllBytes(const std::filesystem::path& path, std::error_code* error = nullptr);
std::optional<std::string> ReadAllText(const std::filesystem::path& path, std::error_code* error = nullptr);

// Creates or truncates the file; the folder must exist.
bool WriteAllBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                   std::error_code* error = nullptr);
bool WriteAllText(const std::filesystem::path& path, std::string_view text, std::error_code* error = nullptr);

// Appends to the file, creating it when missing; AppendLine adds the line break.
bool AppendAllText(const std::filesystem::path& path, std::string_view text, std::error_code* error = nullptr);
bool AppendLine(const std::filesystem::path& path, std::string_view line, std::error_code* error = nullptr);

// Replaces the file so that a crash leaves either the old or the new content, never a mix: the bytes go
// to a temporary file beside it (created with `mode`), are flushed to disk, then renamed over it.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, unsigned mode = 0600,
                     std::error_code* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, unsigned mode = 0600,
                     std::error_code* error = nullptr);

// Creates the folder and its parents; true when it exists afterwards.
bool CreateDirectories(const std::filesystem::path& path, std::error_code* error = nullptr);

}  // namespace platform::Files
