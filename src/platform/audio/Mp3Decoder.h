#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip;

struct Mp3Result {
    std::shared_ptr<AudioClip> clip;  // nullptr on failure
    std::string error;
};

// Decodes a whole MP3 stream from memory with libmpg123.
Mp3Result DecodeMp3(const std::vector<uint8_t>& bytes, const std::string& clipName);
// Reads and decodes an MP3 file; a missing, empty, oversized or undecodable file fails.
Mp3Result DecodeMp3File(const std::filesystem::path& path);

}  // namespace platform
