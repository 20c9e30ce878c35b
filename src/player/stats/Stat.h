/*
 * Holds one number as a base plus modifiers and works out the modified value only when it is read.
 * Changes to the base or the list set the dirty flag; the next GetStat recalculates, stores the
 * result and clears the flag, and later reads return the stored value. The constructor only keeps
 * the authored number, so InitializeStat has to run before that number becomes the base.
 */
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "player/stats/StatModifier.h"

// One statistic: an authored value, a base, an ordered list of modifiers and a cached result.
// The result is base + every Sum amount + base x every Percentage amount, in list order.
template <class T>
class Stat {
    static_assert(std::is_arithmetic_v<T>, "stats hold numbers");

public:
    Stat() = default;
    explicit Stat(T inspectorValue) : _InspectorStat(inspectorValue) {}

    // Only modify through the authored data.
    T InspectorStat() const { return _InspectorStat; }

    void InitializeStat() { InitializeStat(_InspectorStat); }
    // Replaces the base and drops the modifiers of the old one. SetBaseStat comes through here
    // too, so setting a base also empties the list.
    void InitializeStat(T baseValue) {
        _baseStat = baseValue;
        _modifiers = std::vector<StatModifier<T>>();
        _bIsDirty = true;
    }

    T BaseStat() const { return GetBaseStat(); }
    void SetBaseStat(T value) { InitializeStat(value); }
    T GetBaseStat() const { return _baseStat; }

    T ModStat() { return GetStat(); }
    T GetStat() { return _bIsDirty ? CalculateModifiedStat() : _cachedResult; }

    StatModifierHandle AddStatModifier(StatModifier<T> modifier) {
        // The handle is copied out before the move, which leaves the modifier without a usable
        // one.
        StatModifierHandle handler = modifier.Handler();
        Modifiers().push_back(std::move(modifier));
        _bIsDirty = true;
        return handler;
    }
    StatModifierHandle AddStatModifier(T value, platform::Component* context, eStatOperation operation) {
        return AddStatModifier(StatModifier<T>(value, context, operation));
    }

    // Removes the one modifier this handler belongs to; any other handler changes nothing.
    void RemoveStatModifier(const StatModifierHandle& handler) {
        if (!_modifiers || !handler) return;
        for (auto it = _modifiers->begin(); it != _modifiers->end(); ++it) {
            if (it->Handler() == handler) {
                _modifiers->erase(it);
                handler->ResetID();
                _bIsDirty = true;
                return;
            }
        }
    }

    void RemoveAllStats() {
        _bIsDirty = true;
        Modifiers().clear();
    }

    void RemoveAllStatModifiersWithContext(const platform::Component* context) {
        if (!_modifiers || !context) return;
        // Runs from the back, so an erase shifts only entries already visited. With three entries
        // i is 2, 1, 0, and the test before the decrement ends the loop without wrapping below
        // zero.
        for (size_t i = _modifiers->size(); i-- > 0;) {
            if ((*_modifiers)[i].Context() == context) {
                _modifiers->erase(_modifiers->begin() + static_cast<std::ptrdiff_t>(i));
                _bIsDirty = true;
            }
        }
    }

    size_t ModifierCount() const { return _modifiers ? _modifiers->size() : 0; }
    bool IsDirty() const { return _bIsDirty; }

private:
    std::vector<StatModifier<T>>& Modifiers() {
        if (!_modifiers) _modifiers.emplace();
        return *_modifiers;
    }

    // Percentages are taken from the base, not from the running result: base 100 with Sum 20 and
    // Percentage 0.5 gives 100 + 20 + 50 = 170, not 180.
    T CalculateModifiedStat() {
        // Single-precision arithmetic, whatever T is, as the authored numbers expect.
        const float base = static_cast<float>(_baseStat);
        float result = base;
        if (_modifiers) {
            for (const auto& modifier : *_modifiers) {
                const float value = static_cast<float>(modifier.Value());
                switch (modifier.Operation()) {
                    case eStatOperation::Sum: result += value; break;
                    case eStatOperation::Percentage: result += base * value; break;
                }
            }
        }
        _bIsDirty = false;
        _cachedResult = static_cast<T>(result);
        return _cachedResult;
    }

    T _InspectorStat{};
    T _baseStat{};
    T _cachedResult{};
    bool _bIsDirty = false;
    std::optional<std::vector<StatModifier<T>>> _modifiers;
};
