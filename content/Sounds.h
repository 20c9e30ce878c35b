#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace platform

namespace content {

// The game's sound effects by name: a shot for each gun ("<gun item id>Shot"), "Footstep",
// "RoundStart", "RoundEnd", "BoxRoll", "BoxOpen", "Cash", "TurretShot", "EnemyHit", "EnemyAttack",
// "BossArrival" and "MonsterArrival". Each is synthesised from a few numbers the first time any
// sound is asked for and shared from then on; an unknown name answers nullptr.
std::shared_ptr<platform::AudioClip> GameSound(const std::string& name);
std::vector<std::string> GameSoundNames();

// A child object of `parent` whose source plays `sound` as soon as the object appears: the boss and
// the final monster announce themselves this way, and the hit effect sounds each time it is shown.
platform::AudioSource* AddSoundOnAppear(platform::GameObject& parent, const std::string& sound);

}  // namespace content
