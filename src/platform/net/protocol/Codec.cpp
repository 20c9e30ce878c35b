/*
 * Carries text, byte blocks and tagged values over the wire, and checks rotations as they arrive.
 * Text and blocks travel as a 16-bit byte count followed by the bytes, a Value as a tag byte
 * followed by its content. Each of these readers mirrors its writer, so a change to one needs the
 * same change in the other.
 */
#include "platform/net/protocol/Codec.h"

#include <cmath>
#include <limits>

namespace platform::net {

void Writer::operator()(const std::string& s) {
    // One clamped length serves both the count and the copy, so they agree: a text of 70000 bytes
    // goes out as its first 65535.
    const size_t length = std::min<size_t>(s.size(), std::numeric_limits<uint16_t>::max());
    (*this)(static_cast<uint16_t>(length));
    out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length));
}

void Writer::operator()(const Bytes& b) {
    const size_t length = std::min<size_t>(b.size(), std::numeric_limits<uint16_t>::max());
    (*this)(static_cast<uint16_t>(length));
    out_.insert(out_.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(length));
}

// The tag is the variant's index, which makes the order of Value's alternatives part of the wire
// format. The int 5 travels as the bytes 0, 5, 0, 0, 0.
void Writer::operator()(const Value& v) {
    (*this)(static_cast<uint8_t>(v.index()));
    switch (v.index()) {
        case 0:
            (*this)(static_cast<int32_t>(std::get<int>(v)));
            break;
        case 1:
            (*this)(std::get<bool>(v));
            break;
        case 2:
            (*this)(std::get<float>(v));
            break;
        default:
            (*this)(std::get<std::string>(v));
            break;
    }
}

void Reader::operator()(std::string& s) {
    uint16_t length = 0;
    (*this)(length);
    if (!ok_) return;
    // Checked before the data is touched: with 3 bytes left, a length of 5 fails and `s` keeps its
    // old content.
    if (size_ - pos_ < length) return Fail("a text longer than the message");
    s.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
}

void Reader::operator()(Bytes& b) {
    uint16_t length = 0;
    (*this)(length);
    if (!ok_) return;
    if (size_ - pos_ < length) return Fail("a block longer than the message");
    b.assign(data_ + pos_, data_ + pos_ + length);
    pos_ += length;
}

void Reader::operator()(glm::quat& q) {
    (*this)(q.x), (*this)(q.y), (*this)(q.z), (*this)(q.w);
    if (!ok_) return;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Finite components can still have squares that overflow to infinity, and a length near zero
    // would spoil the division below.
    if (!std::isfinite(length) || length < 1e-6f) return Fail("a rotation that cannot be normalised");
    // A unit rotation stays bit for bit as it was sent.
    if (std::abs(length - 1.0f) > 1e-5f) q = glm::quat(q.w / length, q.x / length, q.y / length, q.z / length);
}

void Reader::operator()(Value& v) {
    uint8_t tag = 0;
    (*this)(tag);
    // If the tag could not be read it is still 0; the int read then does nothing and the earlier
    // failure stands.
    switch (tag) {
        case 0: {
            int32_t i = 0;
            (*this)(i);
            v = static_cast<int>(i);
            break;
        }
        case 1: {
            bool b = false;
            (*this)(b);
            v = b;
            break;
        }
        case 2: {
            float f = 0;
            (*this)(f);
            v = f;
            break;
        }
        case 3: {
            std::string s;
            (*this)(s);
            v = std::move(s);
            break;
        }
        default:
            Fail("an argument of unknown type " + std::to_string(tag));
    }
}

}  // namespace platform::net
