/*
 * Turns catalogue entries into templates the world can build, and answers the item records that
 * recipes, stations and research point to. RegisterCatalogueTemplates loads the catalogue and
 * registers a builder for each item and resource; when a builder runs, BuildItem or BuildResource
 * fills the root it is given from its entry. Both use BuildLook for the shapes and Describe for
 * the record, and both reach other items through ItemOf. What ItemOf answers belongs to a
 * prototype, so a change made through such a pointer reaches everything that refers to that item.
 */
#include "content/catalogue/Catalogue.h"

#include "content/ItemIcons.h"
#include "content/WorldTemplates.h"
#include "items/Consumable1.h"
#include "items/Seed.h"
#include "items/ToolStats.h"
#include "items/Weareable.h"
#include "items/mining/Resource.h"
#include "platform/core/World.h"
#include "platform/math/Quaternion.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"

using namespace platform;

namespace content::catalogue {

namespace {

// Pickups are taken by contact and by the aim, through this sphere around their look.
constexpr float kPickupRadius = 0.5f;
// Raised by 0.3, so with its radius of 0.5 the sphere spans y -0.2 to 0.8 in the root's own space.
constexpr glm::vec3 kPickupCentre{0.0f, 0.3f, 0.0f};

// Any text other than "axe" or "gun" counts as a pickaxe, the empty one included, so callers for
// whom no tool is a valid case must test for that first.
ToolStats::ToolType ToolTypeOf(const std::string& tool) {
    if (tool == "axe") return ToolStats::ToolType::axe;
    if (tool == "gun") return ToolStats::ToolType::gun;
    return ToolStats::ToolType::pickaxe;
}

// Food is the fallback; BuildItem calls this only for food, drinks and potions.
Consumable1::ConsumableType ConsumableTypeOf(ItemKind kind) {
    if (kind == ItemKind::Drink) return Consumable1::ConsumableType::drink;
    if (kind == ItemKind::Potion) return Consumable1::ConsumableType::potion;
    return Consumable1::ConsumableType::food;
}

// A drink container's icons, full first: the full, half and empty pictures of three levels.
std::vector<std::shared_ptr<Sprite>> DrinkIcons(const std::string& id, int levels) {
    std::vector<std::shared_ptr<Sprite>> icons;
    for (int i = 0; i < levels; ++i) {
        // The first test wins, so a single level gives only "_full". Two levels give "_full" and
        // "_empty", three add "_half" between them.
        std::string suffix = i == 0 ? "_full" : i == levels - 1 ? "_empty" : "_half";
        // Above three levels one half picture is not enough, so the middle ones are numbered: five
        // levels give "_full", "_level1", "_level2", "_level3" and "_empty".
        if (levels > 3 && i > 0 && i < levels - 1) suffix = "_level" + std::to_string(i);
        icons.push_back(ItemIcon(id + suffix));
    }
    return icons;
}

// Must run after Describe, because it replaces the icon set there with the one of the first level.
void AddTool(GameObject& root, Item1& item, const ItemEntry& entry) {
    auto* tool = root.AddComponent<ToolStats>();
    tool->tooltype = ToolTypeOf(entry.tool);
    for (float speed : entry.miningSpeeds) tool->levelStats.push_back({speed});
    // Set here as well as in its start step: a crafted tool is an inactive copy that never starts.
    if (!tool->levelStats.empty()) tool->currentStats = tool->levelStats.front();
    // Icons and stats share their index: a tool with two mining speeds gets two entries in
    // levelStats and the icons "_level0" and "_level1". A tool without speeds gets neither and
    // keeps its plain icon.
    for (size_t level = 0; level < entry.miningSpeeds.size(); ++level) {
        item.upgradeIcon.push_back(ItemIcon(entry.id + "_level" + std::to_string(level)));
    }
    if (!item.upgradeIcon.empty()) item.icon = item.upgradeIcon.front();
}

// Everything an item has in common is set first, and the switch then adds the component of its
// kind. That order matters for tools and drinks, which overwrite the icon from Describe.
void BuildItem(GameObject& root, const ItemEntry& entry) {
    World& w = root.world();
    // A tool gets its network view even when its entry does not ask for one.
    if (entry.networked || entry.kind == ItemKind::Tool) root.AddComponent<net::NetworkView>();
    BuildLook(root.transform(), entry.look);
    // Plants therefore carry no item record, and ItemOf answers nullptr for them.
    if (entry.kind == ItemKind::Plant) return;  // a growth stage only shows

    root.AddComponent<SphereCollider>(kPickupRadius, kPickupCentre)->SetIsTrigger(true);
    auto* item = root.AddComponent<Item1>();
    Describe(*item, entry.id, entry.name, entry.description);
    item->maxAmountStack = entry.stack;
    // A stack of 1, which is also what an entry without the field gets, means the item does not
    // stack.
    item->canBeStacked = entry.stack > 1;
    item->craftingTime = entry.craftingTime;
    item->recipe = RecipeOf(w, entry.recipe);
    item->upgradeRecipe = RecipeOf(w, entry.upgradeRecipe);
    if (!entry.byProduct.empty()) item->byProduct = ItemOf(w, entry.byProduct);

    switch (entry.kind) {
        case ItemKind::Tool:
            AddTool(root, *item, entry);
            break;
        case ItemKind::Food:
        case ItemKind::Drink:
        case ItemKind::Potion: {
            auto* consumable = root.AddComponent<Consumable1>();
            consumable->type = ConsumableTypeOf(entry.kind);
            consumable->amount = entry.restores;
            if (entry.kind == ItemKind::Drink) {
                consumable->icons = DrinkIcons(entry.id, entry.drinkLevels);
                // The first icon is the full container, so a new drink shows as full.
                item->icon = consumable->icons.front();
            }
            break;
        }
        case ItemKind::Seed: {
            auto* seed = root.AddComponent<Seed>();
            // Growth steps are kept as prototype objects in the entry's order. They cannot go
            // through ItemOf, since plants have no item record.
            for (const std::string& step : entry.plantSteps)
                seed->plantGrowSteps.emplace_back(w.Prototype(step));
            seed->growSpeed = entry.growSpeed;
            seed->waterUsageRate = entry.waterUsageRate;
            break;
        }
        case ItemKind::Wearable:
            // Any text other than "backpack" makes it a wearable of the tool type.
            root.AddComponent<Weareable>()->type = entry.wear == "backpack"
                                                       ? Weareable::WeareableType::backpack
                                                       : Weareable::WeareableType::tool;
            break;
        case ItemKind::Material:
        // Plants have already returned above; the case only completes the list of kinds.
        case ItemKind::Plant:
            break;
    }
}

// A tree, rock or vein: the resource and its solid collider on the root (the aim and the mining hit
// it there, and the enemies walk round it), its look as the first child, hidden while it regrows.
void BuildResource(GameObject& root, const ResourceEntry& entry) {
    World& w = root.world();
    BuildLook(root.transform(), entry.look);
    root.AddComponent<BoxCollider>(entry.colliderSize, entry.colliderCenter);
    auto* resource = root.AddComponent<Resource>();
    // The name doubles as the description, as resource entries have none.
    Describe(*resource, entry.id, entry.name, entry.name);
    resource->material = entry.material;
    resource->health = resource->initialHealth = entry.health;
    resource->isFinite = true;
    resource->amountResource = entry.amount;
    resource->canRespawn = true;
    resource->respawnTime = entry.respawnTime;
    // Tested before ToolTypeOf is asked, which would answer pickaxe for an empty text and make
    // every resource demand one.
    if (!entry.tool.empty()) {
        resource->needsToolToBeMined = true;
        resource->toolTypeNeeded = ToolTypeOf(entry.tool);
        resource->toolNeeded = ItemOf(w, entry.toolItem);
    }
}

}  // namespace

// There are two ways to get nullptr: the template has no prototype, or its prototype has no item
// record. The second is logged here. Callers must check before they use the result.
Item1* ItemOf(World& world, const std::string& templateName) {
    const GameObject* prototype = world.Prototype(templateName);
    if (!prototype) return nullptr;
    // Recipes and stations refer to the prototype's record, which no scene ever holds.
    auto* item = const_cast<Item1*>(prototype->GetComponent<Item1>());
    if (!item) world.GetLog().Error("The template '" + templateName + "' is not an item.");
    return item;
}

// Keeps the order of the amounts. A line whose material has no item record is left out, so the
// recipe can be shorter than the list.
std::vector<Item1::Recipe> RecipeOf(World& world, const std::vector<Amount>& amounts) {
    std::vector<Item1::Recipe> recipe;
    for (const Amount& line : amounts) {
        if (Item1* material = ItemOf(world, line.templateName)) recipe.push_back({material, line.amount});
    }
    return recipe;
}

// Replaces both the recipe and the crafting time. Without a catalogue or an entry for this
// template, the item keeps what it had. The local shared pointer keeps the entry alive while its
// recipe is being read.
void AddCatalogueRecipe(Item1& item, const std::string& templateName) {
    World& w = item.world();
    const std::shared_ptr<const GameCatalogue> catalogue = Load(w);
    const RecipeEntry* entry = catalogue ? catalogue->FindRecipe(templateName) : nullptr;
    if (!entry) return;
    item.recipe = RecipeOf(w, entry->recipe);
    item.craftingTime = entry->craftingTime;
}

GameObject* BuildLook(Transform& parent, const std::vector<Shape>& shapes) {
    World& w = parent.gameObject().world();
    GameObject* visual = w.CreateGameObject("Visual", &parent);
    int n = 0;
    for (const Shape& shape : shapes) {
        GameObject* part = AddShape(w, "Shape" + std::to_string(n++), shape.type, &visual->transform(),
                                    shape.at, shape.size, shape.color);
        // A shape without a rotation keeps the one AddShape gave it.
        if (shape.rotation != glm::vec3(0.0f)) {
            part->transform().SetLocalRotation(Euler(shape.rotation.x, shape.rotation.y, shape.rotation.z));
        }
    }
    return visual;
}

void Describe(Item1& item, const std::string& id, const std::string& name, const std::string& description) {
    item.id = id;
    item.itemName = name;
    item.itemDescription = description;
    // The icon is found by the id alone, so the id has to match the picture's name.
    item.icon = ItemIcon(id);
}

std::shared_ptr<const GameCatalogue> RegisterCatalogueTemplates(World& world) {
    std::shared_ptr<const GameCatalogue> catalogue = Load(world);
    if (!catalogue) return nullptr;
    TemplateRegistry& templates = world.Templates();
    for (const ItemEntry& entry : catalogue->items) {
        // The builder runs later, long after this loop. It holds a reference to the entry inside
        // the catalogue, and its own copy of the shared pointer keeps that catalogue, and so the
        // entry, alive. Dropping the seemingly idle capture could leave the reference dangling.
        templates.Register(entry.templateName,
                           [catalogue, &entry](GameObject& root) { BuildItem(root, entry); });
    }
    for (const ResourceEntry& entry : catalogue->resources) {
        templates.Register(entry.templateName,
                           [catalogue, &entry](GameObject& root) { BuildResource(root, entry); });
    }
    return catalogue;
}

}  // namespace content::catalogue
