/*
 * Keeps one table of guns and builds two kinds of object from its rows: a networked item to carry
 * and drop, and a plain model for the character's hand. Both forms take id, range, damage and shot
 * sound through the same helper, so they agree for a given gun. The item builders are registered
 * with the World under each row's template name, while a hand model is built directly under the
 * transform it is given.
 */
#include "content/Guns.h"

#include <memory>

#include "content/Effects.h"
#include "content/ItemIcons.h"
#include "content/Sounds.h"
#include "items/Item1.h"
#include "items/ToolStats.h"
#include "platform/core/World.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "waves/shops/GunID.h"

using namespace platform;

namespace content {

namespace {

// A gun is a box, long along its forward axis.
constexpr glm::vec3 kGunShape{0.12f, 0.18f, 0.6f};

// The scale goes on a child and not on the object itself, so the item's collider and the muzzle
// beside the model keep unscaled sizes and offsets.
void AddBoxModel(GameObject& object, Color colour, const std::string& materialName) {
    GameObject* model = object.world().CreateGameObject("Model", &object.transform());
    model->transform().SetLocalScale(kGunShape);
    model->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Box);
    model->AddComponent<MeshRenderer>()->SetMaterial(Material::Create(materialName, colour));
}

void FillGunData(GunID& data, const GunKind& gun) {
    data.ID = gun.gunId;
    data.attackRange = gun.attackRange;
    data.gunDMG = gun.damage;
    // The sound's name is derived from the item id: the pistol asks for "pistolShot". Changing an
    // id therefore changes the sound, and the icon, that is looked up.
    data.shotSound = GameSound(gun.itemId + "Shot");
}

// The gun as an item: carried in the hotbar, dropped and picked up again like any tool.
void BuildGunItem(GameObject& root, const GunKind& gun) {
    root.AddComponent<net::NetworkView>();
    auto* item = root.AddComponent<Item1>();
    item->id = gun.itemId;
    item->itemName = gun.itemName;
    item->itemDescription = gun.description;
    item->icon = ItemIcon(gun.itemId);
    // A single icon here matches the single default entry in levelStats below: a gun has one
    // level.
    item->upgradeIcon = {item->icon};
    item->canBeStacked = false;
    item->maxAmountStack = 1;
    auto* tool = root.AddComponent<ToolStats>();
    tool->tooltype = ToolStats::ToolType::gun;
    tool->levelStats = {ToolStats::LevelStats{}};
    FillGunData(*root.AddComponent<GunID>(), gun);
    root.AddComponent<BoxCollider>(kGunShape);
    AddBoxModel(root, gun.colour, gun.itemId);
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The pistol must stay in front because StarterGun takes the first row. Its id is 7, so row
// and id agree only for the shop guns: the smg is row 2 with id 2.
const std::vector<GunKind>& Guns() {
    // The shop guns' colours are those of their racks and of the gun box's displays; the higher the
    // price, the more damage.
    static const std::vector<GunKind> guns = {
        {"StarterGun", "pistol", "Pistol", "A light sidearm. Every survivor starts with one.", 7, 40.0f, 20,
         Color(0.25f, 0.25f, 0.28f, 1.0f)},
        {"Gun1", "revolver", "Revolver", "Slow, heavy rounds.", 1, 45.0f, 35, Color(0.3f, 0.55f, 0.9f, 1.0f)},
        {"Gun2", "smg", "SMG", "Short bursts at close range.", 2, 35.0f, 30, Color(0.2f, 0.75f, 0.45f, 1.0f)},
        {"Gun3", "shotgun", "Shotgun", "Devastating up close, useless far away.", 3, 18.0f, 80,
         Color(0.9f, 0.75f, 0.2f, 1.0f)},
        {"Gun4", "rifle", "Rifle", "Steady damage at long range.", 4, 60.0f, 55,
         Color(0.9f, 0.45f, 0.15f, 1.0f)},
        {"Gun5", "lmg", "Machine gun", "A wall of lead for the big waves.", 5, 55.0f, 70,
         Color(0.75f, 0.25f, 0.6f, 1.0f)},
        {"Gun6", "sniper", "Sniper", "One shot, one kill, across the whole arena.", 6, 120.0f, 150,
         Color(0.1f, 0.7f, 0.8f, 1.0f)},
    };
    return guns;
}

const GunKind& StarterGun() { return Guns().front(); }

void RegisterGunTemplates(World& world) {
    for (const GunKind& gun : Guns()) {
        // The builder holds its own copy of the row, so it can run long after this loop has ended.
        world.Templates().Register(gun.templateName, [gun](GameObject& root) { BuildGunItem(root, gun); });
    }
}

GunID* BuildGunInHand(Transform& hand, const GunKind& gun) {
    World& w = hand.gameObject().world();
    GameObject* model = w.CreateGameObject(gun.itemName, &hand);
    auto* data = model->AddComponent<GunID>();
    FillGunData(*data, gun);
    // The muzzle flash first: the character's muzzle-effect call plays the first child's effect.
    GameObject* muzzle = w.CreateGameObject("Muzzle", &model->transform());
    // Half the gun's length plus a small gap: 0.6 * 0.5 + 0.05 = 0.35 along the forward axis, just
    // past the front face.
    muzzle->transform().SetLocalPosition(glm::vec3(0.0f, 0.0f, kGunShape.z * 0.5f + 0.05f));
    effects::AddMuzzleFlash(*muzzle);
    AddBoxModel(*model, gun.colour, gun.itemId + "InHand");
    model->SetActive(false);
    return data;
}

}  // namespace content
