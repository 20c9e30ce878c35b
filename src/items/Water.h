#pragma once

#include "platform/core/Component.h"

// Marks the root object of a water volume: standing in it refills the player's drink containers.
class Water : public platform::Component {};
