#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

// Non-generic base, so that authored data can hold any map. (C++ cannot give a class and a class
// template one name, so the base carries the suffix.)
class UDictionaryBase {
public:
    virtual ~UDictionaryBase() = default;

    // Authoring layout: relative widths in percent of the key and the value column.
    struct SplitAttribute {
        SplitAttribute(float key, float value) : Key(key), Value(value) {}
        float Key;
        float Value;
    };
};

// A map stored as two parallel authored lists, answering look-ups from a hash map built on first use.
// Once built, the cache follows Add, the indexer write, Remove and Clear only; the first position of a
// duplicated key wins.
template <class TKey, class TValue>
class UDictionary : public UDictionaryBase {
public:
    using Pair = std::pair<TKey, TValue>;
    using Cache = std::unordered_map<TKey, TValue>;

    UDictionary() = default;
    UDictionary(std::vector<TKey> authoredKeys, std::vector<TValue> authoredValues)
        : keys(std::move(authoredKeys)), values(std::move(authoredValues)) {}

    std::vector<TKey>& Keys() { return keys; }
    std::vector<TValue>& Values() { return values; }
    const std::vector<TKey>& Keys() const { return keys; }
    const std::vector<TValue>& Values() const { return values; }

    size_t Count() const { return keys.size(); }
    bool IsReadOnly() const { return false; }
    bool Cached() const { return cache.has_value(); }

    Cache& Dictionary() {
        if (!cache) {
            cache.emplace();
            const size_t count = std::min(keys.size(), values.size());
            if (keys.size() != values.size()) {
                platform::Debug::LogWarning("A map's authored lists differ in length (" + std::to_string(keys.size()) +
                                            " keys, " + std::to_string(values.size()) +
                                            " values); only the common part is used.");
            }
            for (size_t i = 0; i < count; ++i) cache->try_emplace(keys[i], values[i]);
        }
        return *cache;
    }

    // Indexer read: a missing key fails with the map's missing-key error.
    TValue& operator[](const TKey& key) {
        auto& map = Dictionary();
        auto it = map.find(key);
        if (it == map.end()) throw std::out_of_range("The given key was not present in the dictionary.");
        return it->second;
    }
    // Indexer write. A key whose position has no value (authored lists of unequal length) is
    // refused with an error: nothing is written past the shorter list.
    void Set(const TKey& key, TValue value) {
        auto position = Find(key);
        if (!position) {
            Add(key, std::move(value));
            return;
        }
        if (*position >= values.size()) RefuseUnpaired();
        values[*position] = value;
        if (cache) (*cache)[key] = std::move(value);
    }

    bool TryGetValue(const TKey& key, TValue& value) {
        auto& map = Dictionary();
        auto it = map.find(key);
        if (it == map.end()) {
            value = TValue{};
            return false;
        }
        value = it->second;
        return true;
    }
    bool ContainsKey(const TKey& key) { return Dictionary().count(key) != 0; }
    bool Contains(const Pair& pair) { return ContainsKey(pair.first); }

    // A key already present is refused (with an error) before the lists change, so lists and cache
    // never disagree; so is any add to lists of unequal length, where the new key and value would
    // land at different positions.
    void Add(const TKey& key, TValue value) {
        if (Find(key)) {
            platform::Debug::LogError("An item with the same key has already been added.");
            throw std::invalid_argument("An item with the same key has already been added.");
        }
        if (keys.size() != values.size()) RefuseUnpaired();
        keys.push_back(key);
        values.push_back(value);
        if (cache) cache->emplace(key, std::move(value));
    }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }

    bool Remove(const TKey& key) {
        auto position = Find(key);
        if (!position) return false;
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(*position));
        if (*position < values.size()) values.erase(values.begin() + static_cast<std::ptrdiff_t>(*position));
        if (cache) cache->erase(key);
        return true;
    }
    bool Remove(const Pair& pair) { return Remove(pair.first); }

    void Clear() {
        keys.clear();
        values.clear();
        if (cache) cache->clear();
    }

    void CopyTo(std::vector<Pair>& array, size_t arrayIndex) {
        auto& map = Dictionary();
        if (arrayIndex > array.size()) throw std::out_of_range("arrayIndex");
        if (array.size() - arrayIndex < map.size()) {
            throw std::invalid_argument("The destination array is too small.");
        }
        for (const auto& [key, value] : map) array[arrayIndex++] = Pair(key, value);
    }

    // Enumeration goes over the cache's pairs.
    typename Cache::iterator begin() { return Dictionary().begin(); }
    typename Cache::iterator end() { return Dictionary().end(); }

private:
    [[noreturn]] void RefuseUnpaired() const {
        const std::string message = "The map's lists differ in length (" + std::to_string(keys.size()) + " keys, " +
                                    std::to_string(values.size()) + " values); nothing is written past the shorter.";
        platform::Debug::LogError(message);
        throw std::out_of_range(message);
    }

    std::optional<size_t> Find(const TKey& key) const {
        auto it = std::find(keys.begin(), keys.end(), key);
        if (it == keys.end()) return std::nullopt;
        return static_cast<size_t>(it - keys.begin());
    }

    std::vector<TKey> keys;
    std::vector<TValue> values;
    std::optional<Cache> cache;
};
