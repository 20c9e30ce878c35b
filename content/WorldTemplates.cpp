/*
 * Defines the templates for the wave director, the enemy kinds, the gun box with its displays and
 * the hit effect, plus the shape and price panel helpers they share with other content.
 * RegisterWorldTemplates ties each template name to a build function, which receives a root object
 * and adds components and child shapes to it. The enemy kinds all go through BuildEnemy and differ
 * in their numbers and decoration. ShopGuns is the single source for what the box holds and for
 * the display templates, so a gun's id has to give the same names in both places.
 */
#include "content/WorldTemplates.h"

#include "content/Effects.h"
#include "content/Sounds.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyTemplate.h"
#include "waves/shops/RandomGunBox.h"

using namespace platform;

namespace content {

namespace {

// The box opens on a roll; its closing ends with the move to the next box position.
std::shared_ptr<const AnimatorController> GunBoxAnimator() {
    // Built on the first call and then shared by every gun box; it is handed out as const so that
    // no box can alter it for the others.
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("GunBox");
        c->AddState("Idle", 1.0f, true);
        // The state names come from RandomGunBox, so the controller and the code that plays the
        // states agree. Nothing here leads out of Idle or Open; those changes have to be asked for
        // from outside, while Close returns to Idle by itself.
        c->AddState(RandomGunBox::kOpenState, 0.5f, false);
        c->AddState(RandomGunBox::kCloseState, 0.5f, false).AddEvent(0.9f, "MoveBoxPosition").AddTransition("Idle").AtExitTime(1.0f);
        return c;
    }();
    return controller;
}

// Two small eyes at the front of a body, at `height` on its local axis.
void AddEyes(World& w, Transform* body, float height, Color color) {
    // Positions and sizes are in the body's local space, so the eyes scale with it. On the regular
    // enemy's 0.9 wide body, an eye at 0.2 ends up 0.18 to the side, before any scale on the root.
    for (float side : {-0.2f, 0.2f}) {
        AddShape(w, "Eye", PrimitiveType::Sphere, body, glm::vec3(side, height, 0.48f), glm::vec3(0.16f), color);
    }
}

// A larger enemy keeps the others further off in the crowd.
void SizeAgent(GameObject& root, float scale) {
    // Without an agent this does nothing, so it must be called once the agent exists. A scale of
    // 1.6 gives radius 0.8 and height 3.2; 2.6 gives 1.3 and 5.2.
    if (auto* agent = root.GetComponent<NavMeshAgent>()) {
        agent->SetRadius(0.5f * scale);
        agent->SetHeight(2.0f * scale);
    }
}

void BuildRegularEnemy(GameObject& root) {
    World& w = root.world();
    // The values are positional. The fourth is the one that the boss and the monster repeat in
    // their SizeAgent call; at 1.0 that call would give radius 0.5 and height 2, and the regular
    // enemy goes without it.
    BuildEnemy(root, {kEnemyHealth, 10.0f, 3.5f, 1.0f, GameSound("EnemyAttack")});
    GameObject* body = AddShape(w, "Body", PrimitiveType::Capsule, &root.transform(), glm::vec3(0, 1, 0),
                                glm::vec3(0.9f, 1.0f, 0.9f), Color(0.78f, 0.2f, 0.16f, 1));
    AddEyes(w, &body->transform(), 0.55f, Color(1.0f, 0.9f, 0.3f, 1));
}

void BuildBoss(GameObject& root) {
    World& w = root.world();
    BuildEnemy(root, {kBossHealth, 20.0f, 3.0f, 1.6f, GameSound("EnemyAttack")});
    // Keep this equal to the fourth value passed to BuildEnemy above, or the room the boss takes
    // in the crowd no longer goes with that number.
    SizeAgent(root, 1.6f);
    AddSoundOnAppear(root, "BossArrival");
    GameObject* body = AddShape(w, "Body", PrimitiveType::Capsule, &root.transform(), glm::vec3(0, 1, 0),
                                glm::vec3(1.0f), Color(0.5f, 0.2f, 0.72f, 1));
    AddEyes(w, &body->transform(), 0.55f, Color(0.4f, 1.0f, 0.5f, 1));
    for (float side : {-0.3f, 0.3f}) {
        // Horns are children of the body, like the eyes, so their offsets are measured from its
        // centre and not from the enemy's foot.
        AddShape(w, "Horn", PrimitiveType::Box, &body->transform(), glm::vec3(side, 1.05f, 0.1f),
                 glm::vec3(0.12f, 0.4f, 0.12f), Color(0.95f, 0.92f, 0.85f, 1));
    }
}

void BuildBigMonster(GameObject& root) {
    World& w = root.world();
    BuildEnemy(root, {kMonsterHealth, 40.0f, 2.5f, 2.6f, GameSound("EnemyAttack")});
    SizeAgent(root, 2.6f);
    AddSoundOnAppear(root, "MonsterArrival");
    GameObject* body = AddShape(w, "Body", PrimitiveType::Capsule, &root.transform(), glm::vec3(0, 1, 0),
                                glm::vec3(1.0f), Color(0.16f, 0.16f, 0.2f, 1));
    AddEyes(w, &body->transform(), 0.5f, Color(1.0f, 0.45f, 0.05f, 1));
    // The spikes sit at z = -0.3, on the side away from the eyes at 0.48, so they run across the
    // back.
    for (float x : {-0.35f, 0.0f, 0.35f}) {
        AddShape(w, "Spike", PrimitiveType::Box, &body->transform(), glm::vec3(x, 0.9f, -0.3f),
                 glm::vec3(0.14f, 0.35f, 0.14f), Color(0.9f, 0.25f, 0.1f, 1));
    }
}

// The director's own data; the game scene hands it the spawn points, box positions and sound sources.
void BuildDirector(GameObject& root) {
    root.AddComponent<net::NetworkView>();
    auto* director = root.AddComponent<WaveSpawner>();
    // These are names, not objects, so the order of registration doesn't matter; each must be
    // registered with this World by the time the director spawns it.
    director->enemyPrefab = kEnemyTemplate;
    director->wave5boss = kBossTemplate;
    director->bigMonster = kMonsterTemplate;
    director->randomGunBox = kGunBoxTemplate;
    director->startRound = GameSound("RoundStart");
    director->stopRound = GameSound("RoundEnd");
}

void BuildGunBox(GameObject& root) {
    World& w = root.world();
    root.AddComponent<net::NetworkView>();
    root.AddComponent<Animator>(GunBoxAnimator());
    // Separate sources let the rolling sound and the opening sound overlap without one replacing
    // the other's clip. Neither may play on awake, or the box would sound as soon as it appears.
    auto* roll = root.AddComponent<AudioSource>();
    auto* once = root.AddComponent<AudioSource>();
    roll->playOnAwake = once->playOnAwake = false;
    roll->clip = GameSound("BoxRoll");
    once->clip = GameSound("BoxOpen");
    // Centred at half its height, the volume reaches from the ground to 2.5. It is a trigger, so
    // it notices who comes near the chest without blocking them, and it is wider than the chest to
    // reach players standing around it.
    root.AddComponent<BoxCollider>(glm::vec3(3.0f, 2.5f, 3.0f), glm::vec3(0, 1.25f, 0))->SetIsTrigger(true);

    AddShape(w, "Chest", PrimitiveType::Box, &root.transform(), glm::vec3(0, 0.4f, 0), glm::vec3(1.4f, 0.8f, 0.9f),
             Color(0.55f, 0.35f, 0.15f, 1));
    AddShape(w, "Lid", PrimitiveType::Box, &root.transform(), glm::vec3(0, 0.9f, 0), glm::vec3(1.5f, 0.2f, 1.0f),
             Color(0.4f, 0.24f, 0.1f, 1));
    // The chest's front face is at z = 0.45. The lock spans 0.44 to 0.50, so it is sunk slightly
    // into the chest and stands out by 0.05.
    AddShape(w, "Lock", PrimitiveType::Box, &root.transform(), glm::vec3(0, 0.65f, 0.47f),
             glm::vec3(0.22f, 0.26f, 0.06f), Color(1.0f, 0.82f, 0.2f, 1));

    auto* box = root.AddComponent<RandomGunBox>();
    // Both lists are filled in the same pass so that one index means one gun: id 3 adds
    // "Gun3Display" to the first and "Gun3" to the second.
    for (const ShopGun& gun : ShopGuns()) {
        box->prefabsToSpawn.push_back(GunDisplayTemplateName(gun.id));
        box->weapons.push_back(GunTemplateName(gun.id));
    }
    box->pointsPrice = kGunBoxPrice;
    box->randomSoundManage = roll;
    box->source = once;
    PricePanel panel = MakePricePanel(w, &root.transform(), "BoxPricePanel");
    box->UI = panel.panel;
    box->priceText = panel.text;
    box->hintText = panel.hint;
}

// The box shows its displays at 1/6.5 of their size, so a display is authored that much larger.
void BuildGunDisplay(GameObject& root, Color color) {
    World& w = root.world();
    // The parts below are given in final size and the root enlarges them. At 6.5 the 0.45 long
    // frame becomes 2.925, which the box's shrinking brings back to 0.45.
    root.transform().SetLocalScale(glm::vec3(RandomGunBox::kDisplayShrink));
    const Color metal(0.25f, 0.25f, 0.28f, 1);
    AddShape(w, "Frame", PrimitiveType::Box, &root.transform(), glm::vec3(0), glm::vec3(0.16f, 0.2f, 0.45f), color);
    AddShape(w, "Barrel", PrimitiveType::Box, &root.transform(), glm::vec3(0, 0.04f, 0.38f),
             glm::vec3(0.07f, 0.07f, 0.35f), metal);
    AddShape(w, "Grip", PrimitiveType::Box, &root.transform(), glm::vec3(0, -0.18f, -0.12f),
             glm::vec3(0.1f, 0.26f, 0.12f), metal);
}

void BuildHitEffect(GameObject& root) {
    effects::AddHitSparks(root);
    AddSoundOnAppear(root, "EnemyHit");
}

}  // namespace

// The list is made once and lives until the program ends, so callers may keep the reference. A new
// entry enters the box and gets a display template without further changes, but its "Gun<id>"
// template must exist as well.
const std::vector<ShopGun>& ShopGuns() {
    static const std::vector<ShopGun> guns = {
        {1, 500, Color(0.3f, 0.55f, 0.9f, 1)},   {2, 1000, Color(0.2f, 0.75f, 0.45f, 1)},
        {3, 1500, Color(0.9f, 0.75f, 0.2f, 1)},  {4, 2000, Color(0.9f, 0.45f, 0.15f, 1)},
        {5, 2500, Color(0.75f, 0.25f, 0.6f, 1)}, {6, 3000, Color(0.1f, 0.7f, 0.8f, 1)},
    };
    return guns;
}

std::string GunTemplateName(int id) { return std::string("Gun").append(std::to_string(id)); }

// Built on GunTemplateName so the two names can't drift apart: id 4 gives "Gun4" and
// "Gun4Display".
std::string GunDisplayTemplateName(int id) { return GunTemplateName(id).append("Display"); }

GameObject* AddShape(World& world, const std::string& name, PrimitiveType type, Transform* parent,
                     glm::vec3 localPosition, glm::vec3 scale, Color color) {
    // Position and scale are relative to the parent. Names needn't be unique, as the two "Eye"
    // shapes show, so don't rely on finding a shape by name. No collider is added: a shape is only
    // for show, and whatever must be hit or bumped into needs one of its own.
    GameObject* go = world.CreateGameObject(name, parent);
    go->transform().SetLocalPosition(localPosition);
    go->transform().SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(type);
    go->AddComponent<MeshRenderer>()->SetMaterial(Material::Create(name, color));
    return go;
}

PricePanel MakePricePanel(World& world, Transform* parent, const std::string& name) {
    GameObject* panel = world.CreateGameObject(name, parent);
    panel->AddComponent<UiRect>();
    panel->AddComponent<Canvas>()->sortingOrder = 5;
    GameObject* backing = world.CreateGameObject("Backing", &panel->transform());
    auto& rect = RectOf(*backing);
    // Anchor and pivot are both at the bottom centre, so the offset lifts the lower edge: the
    // backing covers 150 to 236 above the canvas's bottom edge.
    rect.anchorMin = rect.anchorMax = glm::vec2(0.5f, 0.0f);
    rect.pivot = glm::vec2(0.5f, 0.0f);
    rect.anchoredPosition = glm::vec2(0, 150);
    rect.size = glm::vec2(420, 86);
    auto* image = backing->AddComponent<Image>();
    image->color = Color(0.05f, 0.05f, 0.08f, 0.75f);
    image->raycastTarget = false;  // it must not swallow touches meant for the controls
    // The price on the upper line, the shop's hint on the lower one.
    auto line = [&](const char* lineName, float anchorY, float height, int fontSize, Color color) {
        GameObject* label = world.CreateGameObject(lineName, &backing->transform());
        auto& labelRect = RectOf(*label);
        // Using anchorY for the pivot too keeps each line inside the backing: at 1 it hangs from
        // the top edge, at 0 it stands on the bottom one. The heights 50 and 34 add up to 84 of
        // the 86 available, so the lines don't overlap.
        labelRect.anchorMin = labelRect.anchorMax = glm::vec2(0.5f, anchorY);
        labelRect.pivot = glm::vec2(0.5f, anchorY);
        labelRect.size = glm::vec2(410, height);
        auto* text = label->AddComponent<Text>();
        text->fontSize = fontSize;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = color;
        text->raycastTarget = false;
        return text;
    };
    Text* price = line("Price", 1.0f, 50, 26, Color(1.0f, 0.85f, 0.3f, 1));
    Text* hint = line("Hint", 0.0f, 34, 18, Color(0.9f, 0.9f, 0.9f, 1));
    return {panel, price, hint};
}

void RegisterWorldTemplates(World& world) {
    TemplateRegistry& templates = world.Templates();
    templates.Register(kDirectorTemplate, BuildDirector);
    templates.Register(kEnemyTemplate, BuildRegularEnemy);
    templates.Register(kBossTemplate, BuildBoss);
    templates.Register(kMonsterTemplate, BuildBigMonster);
    templates.Register(kGunBoxTemplate, BuildGunBox);
    templates.Register(kHitEffectTemplate, BuildHitEffect);
    for (const ShopGun& gun : ShopGuns()) {
        // Copied into the build function, which runs later, whenever a display is made, and so
        // needs nothing from this loop.
        const Color color = gun.color;
        templates.Register(GunDisplayTemplateName(gun.id), [color](GameObject& root) { BuildGunDisplay(root, color); });
    }
}

}  // namespace content
