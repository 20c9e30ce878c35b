#pragma once

// Everything game code needs of the physics: colliders, rigid bodies, queries and contact types.

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
