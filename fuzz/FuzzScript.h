#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzz inputs are scripts: a run of steps, each a control byte, a 16-bit little-endian length and
// that many bytes. The targets read them with ScriptReader; the seed maker writes them with AddStep,
// so that the seeds are scripts the targets understand from the first run.
namespace fuzz {

struct Step {
    uint8_t control = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class ScriptReader {
public:
    ScriptReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // The next step; false at the end. A length past the end takes what is left.
    bool Next(Step& step) {
        if (size_ - pos_ < 3) return false;
        step.control = data_[pos_];
        size_t length = static_cast<size_t>(data_[pos_ + 1]) | static_cast<size_t>(data_[pos_ + 2]) << 8;
        pos_ += 3;
        if (length > size_ - pos_) length = size_ - pos_;
        step.data = data_ + pos_;
        step.size = length;
        pos_ += length;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

inline void AddStep(std::vector<uint8_t>& script, uint8_t control, const std::vector<uint8_t>& bytes) {
    script.push_back(control);
    script.push_back(static_cast<uint8_t>(bytes.size() & 0xff));
    script.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    script.insert(script.end(), bytes.begin(), bytes.end());
}

// The room server target's control byte: what the step does, and which of eight connections does it.
enum class ServerStep : uint8_t { Message = 0, Disconnect = 1, Wait = 2 };
inline uint8_t ServerControl(ServerStep what, int connection) {
    return static_cast<uint8_t>(static_cast<uint8_t>(what) | (connection & 7) << 2);
}

}  // namespace fuzz
