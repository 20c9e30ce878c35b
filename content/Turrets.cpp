/*
 * Assembles the turret template, in which one object is both the working turret and the item a
 * player carries. BuildTurret supplies the behaviour, then BuildPlacedTurret adds the sound, the
 * item data, the crafting recipe and the visible shapes. The fixed shapes hang on the root and the
 * head and barrel on the cannon.
 */
#include "content/Turrets.h"

#include "content/ItemIcons.h"
#include "content/Sounds.h"
#include "content/WorldTemplates.h"
#include "content/catalogue/Catalogue.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "waves/turrets/Turret.h"
#include "waves/turrets/TurretItem.h"
#include "waves/turrets/TurretTemplate.h"

using namespace platform;

namespace content {

namespace {

const Color kSteel(0.42f, 0.45f, 0.5f, 1);
const Color kDark(0.18f, 0.19f, 0.22f, 1);
const Color kStripe(0.95f, 0.6f, 0.1f, 1);

void BuildPlacedTurret(GameObject& root) {
    World& w = root.world();
    // This has to come first: the code below uses the Turret component and its cannon without a
    // null check.
    BuildTurret(root);
    root.GetComponent<Turret>()->attackSound = GameSound("TurretShot");
    auto* item = root.AddComponent<TurretItem>();
    item->id = kTurretItemId;
    item->itemName = "Turret";
    item->itemDescription =
        "Place it with G or DROP: it shoots the nearest enemy and draws their attacks. "
        "USE (E) on it takes it back.";
    item->icon = ItemIcon(kTurretItemId);
    item->canBeStacked = false;
    item->maxAmountStack = 1;
    catalogue::AddCatalogueRecipe(*item, kTurretTemplate);  // it can be crafted at the workbench too

    // Inside the turret's box collider, which stands 1.5 high on the turret's foot.
    Transform* body = &root.transform();
    AddShape(w, "Base", PrimitiveType::Cylinder, body, glm::vec3(0, 0.15f, 0), glm::vec3(1.0f, 0.15f, 1.0f),
             kDark);
    AddShape(w, "Body", PrimitiveType::Box, body, glm::vec3(0, 0.75f, 0), glm::vec3(0.7f, 0.9f, 0.7f),
             kSteel);
    // At 0.72 wide against the body's 0.7, the stripe stands 0.01 out on each side, so its faces
    // don't coincide with the body's and flicker.
    AddShape(w, "Stripe", PrimitiveType::Box, body, glm::vec3(0, 1.0f, 0), glm::vec3(0.72f, 0.1f, 0.72f),
             kStripe);
    // Parented to the cannon, the head and barrel turn with it while the base and body stay still.
    Transform* cannon = root.GetComponent<Turret>()->cannon.Get();
    AddShape(w, "Head", PrimitiveType::Sphere, cannon, glm::vec3(0), glm::vec3(0.55f), kSteel);
    AddShape(w, "Barrel", PrimitiveType::Box, cannon, glm::vec3(0, 0, 0.45f), glm::vec3(0.16f, 0.16f, 0.8f),
             kDark);
}

}  // namespace

void RegisterTurretTemplate(World& world) { world.Templates().Register(kTurretTemplate, BuildPlacedTurret); }

}  // namespace content
