#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/net/sync/NetworkSync.h"

namespace platform::net {

// Streams named parameters (an animator's bools, ints, floats; any value) from the controlling
// client. Each parameter is read with its getter on the sender and written with its setter on the
// others; every client tracks the same parameters in the same order (the template does it).
class NetworkParameterSync : public NetworkSync {
public:
    using Getter = std::function<Value()>;
    using Setter = std::function<void(const Value&)>;

    void Track(const std::string& name, Getter get, Setter set);
    size_t Count() const { return parameters_.size(); }

    bool WriteSync(Writer& out) override;
    void ReadSync(Reader& in, double sentAt, double interval) override;

private:
    struct Parameter {
        std::string name;
        Getter get;
        Setter set;
        Value last;
        bool sent = false;
    };
    std::vector<Parameter> parameters_;
    bool mismatchLogged_ = false;
};

}  // namespace platform::net
