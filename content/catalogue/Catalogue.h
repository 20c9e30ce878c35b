#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/catalogue/CatalogueData.h"
#include "items/Item1.h"

namespace platform {
class GameObject;
class Transform;
class World;
}  // namespace platform

// The catalogue's templates: items, the map's resources and what they share with the buildings.
namespace content::catalogue {

// The item record of a template's prototype: what recipes, stations and research refer to. nullptr
// (logged by the World) for a template that is not registered.
Item1* ItemOf(platform::World& world, const std::string& templateName);
// The recipe lines of a list of amounts, each material the item of its template's prototype.
std::vector<Item1::Recipe> RecipeOf(platform::World& world, const std::vector<Amount>& amounts);

// Gives an item made by another part of the game its recipe from the catalogue, when it has one there.
void AddCatalogueRecipe(Item1& item, const std::string& templateName);

// The stand-in look of an object: its shapes under a child named "Visual" of `parent`.
platform::GameObject* BuildLook(platform::Transform& parent, const std::vector<Shape>& shapes);

// An item's record as slots and panels show it: its id, name, description and icon.
void Describe(Item1& item, const std::string& id, const std::string& name, const std::string& description);

// Registers every item and resource template of the catalogue (buildings and parts are registered
// by the base's own builders). Answers the catalogue, or nullptr when it could not be read.
std::shared_ptr<const GameCatalogue> RegisterCatalogueTemplates(platform::World& world);

}  // namespace content::catalogue
