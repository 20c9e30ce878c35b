/*
 * Streams a list of getter/setter pairs as one count byte followed by the values. WriteSync and
 * ReadSync both walk parameters_ in the order Track filled it. Names are not sent, so position
 * alone ties a value to its parameter and both ends must track the same list.
 */
#include "platform/net/sync/NetworkParameterSync.h"

#include "platform/core/World.h"

namespace platform::net {

void NetworkParameterSync::Track(const std::string& name, Getter get, Setter set) {
    parameters_.push_back(Parameter{name, std::move(get), std::move(set), Value(0), false});
}

bool NetworkParameterSync::WriteSync(Writer& out) {
    out(static_cast<uint8_t>(parameters_.size()));
    bool changed = false;
    for (auto& p : parameters_) {
        Value v = p.get ? p.get() : Value(0);
        // `sent` makes the first write count as a change even when the value equals the
        // placeholder 0 from Track.
        changed = changed || !p.sent || v != p.last;
        out(v);
        p.last = std::move(v);
        p.sent = true;
    }
    return changed;
}

void NetworkParameterSync::ReadSync(Reader& in, double, double) {
    uint8_t count = 0;
    in(count);
    if (!in.Ok() || count != parameters_.size()) {
        if (!mismatchLogged_) {
            mismatchLogged_ = true;
            world().GetLog().Error("Dropped parameter updates for '" + name() +
                                   "': " + std::to_string(count) + " parameters arrived, " +
                                   std::to_string(parameters_.size()) + " are tracked.");
        }
        return;
    }
    // Decoding everything before applying anything means a truncated update changes no parameter.
    std::vector<Value> values(count);
    for (auto& v : values) in(v);
    if (!in.Ok()) return;
    for (size_t i = 0; i < values.size(); ++i) {
        auto& p = parameters_[i];
        if (p.get && p.get().index() != values[i].index()) continue;  // not the parameter's type
        p.last = values[i];
        if (p.set) p.set(values[i]);
    }
}

}  // namespace platform::net
