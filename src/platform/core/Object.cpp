/*
 * Creates the shared liveness flag and clears it on destruction.
 */
#include "platform/core/Object.h"

namespace platform {

Object::Object() : instanceId_(0), lifetime_(std::make_shared<Lifetime>()) {}

Object::~Object() { lifetime_->alive = false; }

}  // namespace platform
