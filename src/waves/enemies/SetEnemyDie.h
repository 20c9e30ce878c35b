#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class EnemyAI;

// The receiver of the death animation's event. The event needs a method to land on; the death itself
// is handled by the enemy, so the method has nothing to do.
class SetEnemyDie : public platform::Component {
public:
    platform::Ref<EnemyAI> enemyAI;

    void OnEnemyDie() {}
    void Awake() override { RegisterMethod("OnEnemyDie", &SetEnemyDie::OnEnemyDie); }
};
