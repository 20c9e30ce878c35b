#pragma once

class Crafting;
class Item1;

// What a crafting station needs of the scene's research tree: hide recipes not researched yet, and
// hear what was crafted (building the research center changes what can be researched).
class IResearch {
public:
    virtual ~IResearch() = default;
    // Filters the recipe lists of every active station.
    virtual void UpdateTechs() = 0;
    // Filters one station's recipe list (a station opened again may have missed changes).
    virtual void UpdateStation(Crafting& station) = 0;
    virtual void CheckResearchCenterCreated(const Item1& selectedItem) = 0;
};
