#pragma once

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

// Writes a record's serialisable fields as compact JSON, by field name in the order the record
// declares them. A record offers `void WriteFields(RecordWriter&) const` and calls one of the writers
// below per field; fields it does not write (untyped data, records not meant to be saved) are left
// out. References to engine objects are written as {"instanceID": id} with 0 for none: the ids hold
// only while the game runs. Records nested deeper than kMaxDepth are written as empty objects, so a
// record that can hold itself (a player inside a robot inside a player) always ends.
class RecordWriter {
public:
    static constexpr int kMaxDepth = 10;

    template <class R>
    static std::string ToJson(const R& record) {
        RecordWriter writer;
        record.WriteFields(writer);
        return writer.root_.dump();
    }

    void Field(std::string_view name, int value) { Put(name, value); }
    void Field(std::string_view name, float value) { Put(name, value); }
    void Field(std::string_view name, bool value) { Put(name, value); }
    void Field(std::string_view name, const std::string& value) { Put(name, value); }
    void Field(std::string_view name, const char* value) { Put(name, std::string(value)); }
    void Field(std::string_view name, const glm::vec3& value) { Put(name, Vector(value)); }
    template <class E>
        requires std::is_enum_v<E>
    void Field(std::string_view name, E value) {
        Put(name, static_cast<long long>(value));
    }

    void Reference(std::string_view name, const Object* target) { Put(name, ReferenceJson(target)); }

    void Strings(std::string_view name, const std::vector<std::string>& values) { Put(name, values); }
    void Vectors(std::string_view name, const std::vector<glm::vec3>& values) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const glm::vec3& v : values) list.push_back(Vector(v));
        Put(name, std::move(list));
    }
    // `targets` holds pointers or handles with Get(); each is written as a reference.
    template <class List>
    void References(std::string_view name, const List& targets) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& target : targets) list.push_back(ReferenceJson(Raw(target)));
        Put(name, std::move(list));
    }

    template <class R>
    void Record(std::string_view name, const R& record) {
        Put(name, Nested(record));
    }
    template <class R>
    void Records(std::string_view name, const std::vector<R>& records) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const R& record : records) list.push_back(Nested(record));
        Put(name, std::move(list));
    }

private:
    RecordWriter() = default;
    explicit RecordWriter(int depth) : depth_(depth) {}

    template <class V>
    void Put(std::string_view name, V&& value) {
        root_[std::string(name)] = std::forward<V>(value);
    }

    template <class R>
    nlohmann::ordered_json Nested(const R& record) const {
        RecordWriter inner(depth_ + 1);
        if (inner.depth_ <= kMaxDepth) record.WriteFields(inner);
        return std::move(inner.root_);
    }

    static nlohmann::ordered_json Vector(const glm::vec3& v) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        out["x"] = v.x;
        out["y"] = v.y;
        out["z"] = v.z;
        return out;
    }
    static nlohmann::ordered_json ReferenceJson(const Object* target) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        out["instanceID"] = (target && target->IsAlive()) ? target->GetInstanceID() : 0;
        return out;
    }
    template <class P>
    static const Object* Raw(P* pointer) {
        return pointer;
    }
    template <class H>
    static const Object* Raw(const H& handle) {
        return handle.Get();
    }

    nlohmann::ordered_json root_ = nlohmann::ordered_json::object();
    int depth_ = 0;
};

}  // namespace platform
