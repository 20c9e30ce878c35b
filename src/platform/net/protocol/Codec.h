#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/net/protocol/Types.h"

namespace platform::net {

// Little-endian binary writer. Message structs describe their fields once with Fields(archive), and
// the same description writes (Writer) and reads (Reader).
class Writer {
public:
    // Keeps a reference, so the buffer must outlive the writer; bytes are appended after whatever
    // it already holds.
    explicit Writer(Bytes& out) : out_(out) {}

    void operator()(uint8_t v) { out_.push_back(v); }
    void operator()(bool v) { out_.push_back(v ? 1 : 0); }
    void operator()(uint16_t v) { Raw(v); }
    void operator()(uint32_t v) { Raw(v); }
    void operator()(int32_t v) { Raw(v); }
    void operator()(float v) { Raw(v); }
    void operator()(double v) { Raw(v); }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E v) { out_.push_back(static_cast<uint8_t>(v)); }
    void operator()(const std::string& s);
    void operator()(const glm::vec3& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z); }
    // The component order x, y, z, w is spelled out, so it does not depend on how glm stores a
    // quaternion.
    void operator()(const glm::quat& q) { (*this)(q.x), (*this)(q.y), (*this)(q.z), (*this)(q.w); }
    void operator()(const Value& v);
    void operator()(const Bytes& b);
    template <class T>
    void operator()(const std::vector<T>& list) {
        (*this)(static_cast<uint16_t>(list.size()));
        for (const auto& item : list) Item(item);
    }

private:
    template <class T>
    void Item(const T& item) {
        // Structs with Fields write themselves; other items use the overloads above. Fields is
        // non-const because Reader fills members through it, hence the const_cast; Writer only
        // reads them.
        if constexpr (requires { const_cast<T&>(item).Fields(*this); }) {
            const_cast<T&>(item).Fields(*this);
        } else {
            (*this)(item);
        }
    }
    template <class T>
    void Raw(T v) {
        const size_t at = out_.size();
        out_.resize(at + sizeof(T));
        // Copying bytes avoids an unaligned store, since a value may start at any offset.
        std::memcpy(out_.data() + at, &v, sizeof(T));
    }
    Bytes& out_;
};

// Reads what Writer wrote. Every read is bounds-checked; the first failure makes the reader fail for
// good, so a message is either decoded whole or refused.
class Reader {
public:
    // Borrows the memory, which must stay alive and unchanged while reading.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ == size_; }
    const std::string& Error() const { return error_; }
    void Fail(const std::string& why) {
        // The first reason is kept, as later failures are usually its consequences.
        if (ok_) error_ = why;
        ok_ = false;
    }

    void operator()(uint8_t& v) { Raw(v); }
    void operator()(bool& v) {
        uint8_t b = 0;
        Raw(b);
        if (b > 1) Fail("a flag that is neither 0 nor 1");
        v = b == 1;
    }
    void operator()(uint16_t& v) { Raw(v); }
    void operator()(uint32_t& v) { Raw(v); }
    void operator()(int32_t& v) { Raw(v); }
    // Every number from the network is checked where it is read: no NaN or infinity gets past.
    void operator()(float& v) { Finite(v); }
    void operator()(double& v) { Finite(v); }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E& v) {
        static_assert(requires { LastValue(E{}); }, "an enumeration that travels names its LastValue");
        uint8_t b = 0;
        Raw(b);
        if (ok_ && b > static_cast<uint8_t>(LastValue(E{}))) return Fail("an unknown enumerated value " + std::to_string(b));
        v = static_cast<E>(b);
    }
    void operator()(std::string& s);
    void operator()(glm::vec3& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z); }
    // A rotation arrives normalised, or the message fails.
    void operator()(glm::quat& q);
    void operator()(Value& v);
    void operator()(Bytes& b);
    template <class T>
    void operator()(std::vector<T>& list) {
        uint16_t count = 0;
        (*this)(count);
        // Each item takes at least one byte, so a count beyond what is left is a lie.
        if (!ok_ || count > size_ - pos_) return Fail("a list longer than the message");
        list.resize(count);
        for (auto& item : list) {
            if constexpr (requires { item.Fields(*this); }) {
                item.Fields(*this);
            } else {
                (*this)(item);
            }
            if (!ok_) return;
        }
    }

private:
    template <class T>
    void Finite(T& v) {
        Raw(v);
        if (ok_ && !std::isfinite(v)) Fail("a number that is not finite");
    }
    template <class T>
    void Raw(T& v) {
        if (!ok_) return;
        if (size_ - pos_ < sizeof(T)) return Fail("a message cut short");
        std::memcpy(&v, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
    std::string error_;
};

}  // namespace platform::net
