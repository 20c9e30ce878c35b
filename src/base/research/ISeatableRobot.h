#pragma once

namespace platform {
class Transform;
}

// What a seat of a base building needs of a companion robot: it takes the seat's building as its
// target and stops there.
class ISeatableRobot {
public:
    virtual ~ISeatableRobot() = default;
    virtual void SetSeatTarget(platform::Transform& target) = 0;
    virtual void SetActionStop() = 0;
};
