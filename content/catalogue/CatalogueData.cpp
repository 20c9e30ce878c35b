/*
 * Reads the game's catalogue from JSON into plain records and answers lookups by template name.
 * FromJson goes through the sections with one reader per kind of entry, then CheckReferences makes
 * sure that the names the entries use exist. Bad input fails in two ways: a missing required
 * field, a wrong type or an unknown kind or shape throws a JSON exception, while a dangling name
 * is logged and gives an empty result. Load fetches the catalogue through the world's resources,
 * and the Find methods answer pointers into the loaded lists.
 */
#include "content/catalogue/CatalogueData.h"

#include <map>
#include <set>

#include "platform/core/World.h"
#include "platform/data/Resources.h"

using nlohmann::json;
using namespace platform;

namespace content::catalogue {

namespace {

// Takes exactly three numbers. The length is checked here so that a short or long list fails with
// a clear message instead of being read in part.
glm::vec3 Vec3(const json& value) {
    if (!value.is_array() || value.size() != 3)
        throw json::type_error::create(302, "expected [x, y, z]", &value);
    return glm::vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
}

// Colours are written as three parts without alpha and are always opaque.
Color ColorOf(const json& value) {
    const glm::vec3 rgb = Vec3(value);
    return Color(rgb, 1.0f);
}

PrimitiveType ShapeType(const std::string& name) {
    static const std::map<std::string, PrimitiveType> kinds = {{"Box", PrimitiveType::Box},
                                                               {"Sphere", PrimitiveType::Sphere},
                                                               {"Capsule", PrimitiveType::Capsule},
                                                               {"Cylinder", PrimitiveType::Cylinder},
                                                               {"Plane", PrimitiveType::Plane}};
    // Names are matched exactly, capitals included: "Box" is known, "box" throws.
    const auto it = kinds.find(name);
    if (it == kinds.end()) throw json::other_error::create(501, "unknown shape '" + name + "'", nullptr);
    return it->second;
}

std::vector<Shape> Look(const json& entry) {
    std::vector<Shape> shapes;
    // An entry without a look gives an empty list. value() answers a copy, which the loop keeps
    // alive until it ends.
    for (const json& part : entry.value("look", json::array())) {
        Shape shape;
        shape.type = ShapeType(part.at("shape").get<std::string>());
        // The contains tests are needed, not just tidy: the JSON is const here, and operator[] on
        // a const object must not be given a missing key. Fields left out keep the defaults of
        // Shape.
        if (part.contains("at")) shape.at = Vec3(part["at"]);
        if (part.contains("size")) shape.size = Vec3(part["size"]);
        if (part.contains("rotation")) shape.rotation = Vec3(part["rotation"]);
        if (part.contains("color")) shape.color = ColorOf(part["color"]);
        shapes.push_back(shape);
    }
    return shapes;
}

// Each line is a pair such as ["Wood", 3], template name first and count second. A line with fewer
// than two elements throws; further elements are ignored.
std::vector<Amount> Amounts(const json& entry, const char* field) {
    std::vector<Amount> amounts;
    for (const json& line : entry.value(field, json::array())) {
        amounts.push_back({line.at(0).get<std::string>(), line.at(1).get<int>()});
    }
    return amounts;
}

ItemKind KindOf(const std::string& name) {
    static const std::map<std::string, ItemKind> kinds = {
        {"material", ItemKind::Material}, {"tool", ItemKind::Tool},        {"seed", ItemKind::Seed},
        {"plant", ItemKind::Plant},       {"food", ItemKind::Food},        {"drink", ItemKind::Drink},
        {"potion", ItemKind::Potion},     {"wearable", ItemKind::Wearable}};
    const auto it = kinds.find(name);
    // An unknown kind throws rather than falling back, as the kind decides which fields are read
    // and which components the item gets.
    if (it == kinds.end()) throw json::other_error::create(501, "unknown item kind '" + name + "'", nullptr);
    return it->second;
}

// Only the template and the kind are required. A default covers a missing field, not a wrong one:
// a "stack" holding text still throws.
ItemEntry ReadItem(const json& e) {
    ItemEntry item;
    item.templateName = e.at("template").get<std::string>();
    item.kind = KindOf(e.at("kind").get<std::string>());
    item.id = e.value("id", "");
    item.name = e.value("name", item.templateName);
    item.description = e.value("description", "");
    item.stack = e.value("stack", 1);
    item.networked = e.value("networked", false);
    item.byProduct = e.value("byProduct", "");
    item.recipe = Amounts(e, "recipe");
    item.upgradeRecipe = Amounts(e, "upgradeRecipe");
    item.craftingTime = e.value("craftingTime", 10.0f);
    item.look = Look(e);
    item.tool = e.value("tool", "");
    // A tool's levels are its mining speeds; a drink's, how many icons its container shows.
    if (item.kind == ItemKind::Tool) item.miningSpeeds = e.value("levels", std::vector<float>{});
    // The kind must be known before "levels" is read, because the field has two shapes: a list of
    // speeds such as [1, 2] for a tool and a single number such as 3 for a drink. Reading it as
    // the wrong one would throw.
    if (item.kind == ItemKind::Drink) item.drinkLevels = e.value("levels", 1);
    item.restores = e.value("restores", 0.0f);
    item.plantSteps = e.value("plantSteps", std::vector<std::string>{});
    item.growSpeed = e.value("growSpeed", 0.05f);
    item.waterUsageRate = e.value("waterUsageRate", 0.1f);
    item.wear = e.value("wear", "");
    return item;
}

ResourceEntry ReadResource(const json& e) {
    ResourceEntry resource;
    resource.templateName = e.at("template").get<std::string>();
    resource.id = e.at("id").get<std::string>();
    resource.name = e.value("name", resource.templateName);
    resource.material = e.at("material").get<std::string>();
    resource.health = e.value("health", 1.0f);
    resource.tool = e.value("tool", "");
    resource.toolItem = e.value("toolItem", "");
    resource.amount = e.value("amount", 0);
    resource.respawnTime = e.value("respawnTime", 30.0f);
    // The collider is optional as a whole, but once given it needs both its centre and its size.
    if (e.contains("collider")) {
        resource.colliderCenter = Vec3(e["collider"].at("center"));
        resource.colliderSize = Vec3(e["collider"].at("size"));
    }
    resource.look = Look(e);
    return resource;
}

// Template, id and builder are required. The names in upgrade, recipe and craftables are only
// stored here; CheckReferences tests them once all the sections are read.
BuildingEntry ReadBuilding(const json& e) {
    BuildingEntry building;
    building.templateName = e.at("template").get<std::string>();
    building.id = e.at("id").get<std::string>();
    building.name = e.value("name", building.templateName);
    building.description = e.value("description", "");
    building.builder = e.at("builder").get<std::string>();
    building.recipe = Amounts(e, "recipe");
    building.craftingTime = e.value("craftingTime", 10.0f);
    building.isUpgrade = e.value("isUpgrade", false);
    building.upgrade = e.value("upgrade", "");
    building.slots = e.value("slots", 0);
    building.level = e.value("level", 0);
    building.burnDuration = e.value("burnDuration", 10.0f);
    building.craftables = e.value("craftables", std::vector<std::string>{});
    if (e.contains("size")) building.size = Vec3(e["size"]);
    if (e.contains("color")) building.color = ColorOf(e["color"]);
    return building;
}

PartEntry ReadPart(const json& e) {
    PartEntry part;
    part.name = e.at("name").get<std::string>();
    part.templateName = e.at("template").get<std::string>();
    part.cost = Amounts(e, "cost");
    if (e.contains("size")) part.size = Vec3(e["size"]);
    if (e.contains("color")) part.color = ColorOf(e["color"]);
    return part;
}

// Every name a catalogue entry refers to must be one of its own templates.
bool CheckReferences(const GameCatalogue& c, Log& log) {
    // All names are gathered before any is checked, so entries may refer to later ones and to
    // other sections. Resources are not in the set: a recipe that asks for a tree's template is
    // refused.
    std::set<std::string> known;
    for (const ItemEntry& i : c.items) known.insert(i.templateName);
    // A recipe entry also makes its template known. That lets other entries name items which are
    // built outside the catalogue but have their recipe in it.
    for (const RecipeEntry& r : c.recipes) known.insert(r.templateName);
    for (const BuildingEntry& b : c.buildings) known.insert(b.templateName);
    for (const PartEntry& p : c.parts) known.insert(p.templateName);
    bool ok = true;
    auto need = [&](const std::string& name, const std::string& where) {
        // An empty name means that the optional field was not given, so it passes.
        if (name.empty() || known.count(name)) return;
        log.Error("The catalogue's " + where + " names '" + name + "', which it does not hold.");
        // Only notes the failure and goes on, so that one load reports all the dangling names
        // instead of just the first.
        ok = false;
    };
    for (const ItemEntry& i : c.items) {
        need(i.byProduct, i.templateName);
        for (const Amount& a : i.recipe) need(a.templateName, i.templateName + " recipe");
        for (const Amount& a : i.upgradeRecipe) need(a.templateName, i.templateName + " upgrade");
        for (const std::string& step : i.plantSteps) need(step, i.templateName + " plant steps");
    }
    for (const ResourceEntry& r : c.resources) {
        need(r.material, r.templateName);
        need(r.toolItem, r.templateName + " tool");
    }
    for (const BuildingEntry& b : c.buildings) {
        need(b.upgrade, b.templateName + " upgrade");
        for (const Amount& a : b.recipe) need(a.templateName, b.templateName + " recipe");
        for (const std::string& craftable : b.craftables) need(craftable, b.templateName + " craftables");
    }
    for (const PartEntry& p : c.parts) {
        for (const Amount& a : p.cost) need(a.templateName, p.name + " cost");
    }
    for (const RecipeEntry& r : c.recipes) {
        for (const Amount& a : r.recipe) need(a.templateName, r.templateName + " recipe");
    }
    for (const ResearchEntry& r : c.research) {
        need(r.item, "research");
        need(r.next, "research");
    }
    need(c.researchCentre, "research centre");
    need(c.alloyIngredient1, "furnace");
    need(c.alloyIngredient2, "furnace");
    need(c.alloyProduct, "furnace");
    for (const std::string& p : c.personalCrafting) need(p, "personal crafting");
    return ok;
}

}  // namespace

// Only "items" must be present; the other sections may be missing and then stay empty.
std::optional<GameCatalogue> GameCatalogue::FromJson(const json& json, Log& log) {
    GameCatalogue c;
    // The parameter hides the type of the same name, which is why these loops use auto. In
    // json::array() the type is still found, because a name in front of :: is looked up among
    // types and namespaces only.
    for (const auto& e : json.at("items")) c.items.push_back(ReadItem(e));
    for (const auto& e : json.value("resources", json::array())) c.resources.push_back(ReadResource(e));
    for (const auto& e : json.value("buildings", json::array())) c.buildings.push_back(ReadBuilding(e));
    for (const auto& e : json.value("parts", json::array())) c.parts.push_back(ReadPart(e));
    for (const auto& e : json.value("recipes", json::array())) {
        c.recipes.push_back(
            {e.at("template").get<std::string>(), Amounts(e, "recipe"), e.value("craftingTime", 10.0f)});
    }
    for (const auto& e : json.value("research", json::array())) {
        c.research.push_back({e.at("item").get<std::string>(), e.value("time", 5.0f), e.value("tier", 1),
                              e.value("next", "")});
    }
    c.researchCentre = json.value("researchCentre", "");
    // A furnace, when given, must name two alloy ingredients and a product. Without one the three
    // names stay empty, and CheckReferences lets them pass.
    if (json.contains("furnace")) {
        const auto& furnace = json["furnace"];
        c.alloyIngredient1 = furnace.at("alloy").at(0).get<std::string>();
        c.alloyIngredient2 = furnace.at("alloy").at(1).get<std::string>();
        c.alloyProduct = furnace.at("product").get<std::string>();
    }
    c.personalCrafting = json.value("personalCrafting", std::vector<std::string>{});
    // Comes last because the check needs all the sections. A single unknown name rejects the whole
    // catalogue, so callers never get one with dangling references.
    if (!CheckReferences(c, log)) return std::nullopt;
    return c;
}

// Searches in order, so the first of two entries with the same template name wins. The pointer
// leads into this catalogue's own list and is good only as long as the catalogue lives; nullptr
// means there is no such item.
const ItemEntry* GameCatalogue::FindItem(const std::string& templateName) const {
    for (const ItemEntry& item : items) {
        if (item.templateName == templateName) return &item;
    }
    return nullptr;
}

const BuildingEntry* GameCatalogue::FindBuilding(const std::string& templateName) const {
    for (const BuildingEntry& building : buildings) {
        if (building.templateName == templateName) return &building;
    }
    return nullptr;
}

// Covers only the separate recipe section. The recipes of items and buildings stand in their own
// entries and are not found here.
const RecipeEntry* GameCatalogue::FindRecipe(const std::string& templateName) const {
    for (const RecipeEntry& recipe : recipes) {
        if (recipe.templateName == templateName) return &recipe;
    }
    return nullptr;
}

// Items come first and then buildings, both in catalogue order. Plants are skipped because they
// are growth stages without an item record; resources, parts and separate recipes are not listed
// either.
std::vector<std::string> GameCatalogue::InventoryTemplates() const {
    std::vector<std::string> names;
    for (const ItemEntry& item : items) {
        if (item.kind != ItemKind::Plant) names.push_back(item.templateName);
    }
    for (const BuildingEntry& building : buildings) names.push_back(building.templateName);
    return names;
}

// The result can be null and has to be checked. Whoever keeps a pointer or reference to an entry
// must keep this shared pointer as well.
std::shared_ptr<const GameCatalogue> Load(World& world) {
    return world.GetResources().Load<GameCatalogue>(GameCatalogue::kPath);
}

}  // namespace content::catalogue
