#pragma once

#include "platform/core/Component.h"

// Marks an object as a power-up; it carries no data and no behaviour of its own.
class PowerUp : public platform::Component {};
