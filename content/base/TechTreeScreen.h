#pragma once

#include "content/catalogue/CatalogueData.h"

class TechTree;

namespace platform {
class World;
}

namespace content::base {

// The scene's tech tree: its nodes by tier from the catalogue's research list, the tier covers the
// research buildings lift, the queue of three and the three robot seats. Its canvas stays off until a
// research centre is used.
TechTree* BuildTechTreeScreen(platform::World& world, const catalogue::GameCatalogue& catalogue);

}  // namespace content::base
