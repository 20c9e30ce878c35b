/*
 * Awake registers the handler by name, which lets an animation event reach it and fire myEvent.
 */
#include "player/prototypes/AnimationFinished.h"

void AnimationFinished::Awake() { RegisterMethod("OnAnimationFinished", &AnimationFinished::OnAnimationFinished); }

void AnimationFinished::OnAnimationFinished() { myEvent.Invoke(); }
