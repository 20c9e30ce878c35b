#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Guid.h"
#include "platform/log/Log.h"
#include "player/stats/StatOperation.h"

// The token by which whoever added a modifier removes exactly that modifier again. Matched by identity.
class StatModifierHandler {
public:
    StatModifierHandler() : ID(platform::Guid::NewGuid()) {}
    void ResetID() { ID = platform::Guid{}; }
    const platform::Guid& GetID() const { return ID; }

private:
    platform::Guid ID;
};

using StatModifierHandle = std::shared_ptr<StatModifierHandler>;

// One change applied to a stat, with the component that applied it. Immutable once made.
template <class T>
class StatModifier {
public:
    StatModifier(T value, platform::Component* context, eStatOperation operation)
        : _handler(std::make_shared<StatModifierHandler>()), _value(value), _context(context), _operation(operation) {
        if (!context) {
            platform::Debug::LogWarning("Error: Trying to modify a stat without context");
        } else {
            _contextName = context->gameObject().GetName();
        }
    }

    const StatModifierHandle& Handler() const { return _handler; }
    platform::Component* Context() const { return _context.Get(); }
    eStatOperation Operation() const { return _operation; }
    T Value() const { return _value; }
    const std::optional<std::string>& ContextName() const { return _contextName; }

private:
    StatModifierHandle _handler;
    T _value;
    platform::Ref<platform::Component> _context;
    std::optional<std::string> _contextName;
    eStatOperation _operation;
};
