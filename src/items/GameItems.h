#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/PerWorld.h"

// The catalogue of item templates (their prototypes), looked up by item id whenever an item object
// must be made again. One per game; it survives scene loads.
class GameItems : public platform::Component {
public:
    std::vector<platform::Ref<const platform::GameObject>> items;

    // The first catalogue among the loaded objects, kept once found; nullptr when there is none.
    static GameItems* Instance();

    void Awake() override;
    // The first entry, in list order, whose item has this id; nullptr (logged) when none has.
    const platform::GameObject* GetItemByID(const std::string& id) const;

private:
    static platform::PerWorld<platform::Ref<GameItems>> _instance;
};

// The catalogue entry of the item kind `id`, from which a new item record of that kind is made;
// nullptr (logged) when there is no catalogue or no entry.
const platform::GameObject* CatalogueEntryFor(const std::string& id);
