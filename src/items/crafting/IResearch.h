#pragma once

class Item1;

// What a crafting station needs of the scene's research tree: hide recipes not researched yet, and
// hear what was crafted (building the research center changes what can be researched).
class IResearch {
public:
    virtual ~IResearch() = default;
    virtual void UpdateTechs() = 0;
    virtual void CheckResearchCenterCreated(const Item1& selectedItem) = 0;
};
