/*
 * Keeps a single flag, not a count of contacts, from the collision callbacks.
 */
#include "player/prototypes/CollisionChecker.h"

void CollisionChecker::OnCollisionEnter(const platform::Collision&) { IsColliding = true; }

void CollisionChecker::OnCollisionExit(const platform::Collision&) { IsColliding = false; }
