/*
 * Finds the item catalogue and looks templates up in it by id. CatalogueEntryFor joins the two
 * steps: Instance supplies the cached catalogue, and GetItemByID scans its list.
 */
#include "items/GameItems.h"

#include "items/Item1.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

platform::PerWorld<platform::Ref<GameItems>> GameItems::_instance;

GameItems* GameItems::Instance() {
    platform::Ref<GameItems>& instance = _instance.Get();
    // A search that found nothing leaves the reference empty, so the next call searches again.
    if (!instance) {
        if (platform::World* world = platform::World::Current())
            instance = world->FindObjectOfType<GameItems>();
    }
    return instance.Get();
}

void GameItems::Awake() { world().DontDestroyOnLoad(&gameObject()); }

const platform::GameObject* GameItems::GetItemByID(const std::string& id) const {
    for (size_t i = 0; i < items.size(); ++i) {
        const platform::GameObject* entry = items[i].Get();
        const Item1* item = entry ? entry->GetComponent<Item1>() : nullptr;
        if (!item) {
            platform::Debug::LogWarning("Item catalogue entry " + std::to_string(i) +
                                        " is empty or holds no item; skipped.");
            continue;
        }
        // The scan stops at the first match, so a later entry with the same id is never returned,
        // and broken entries after the match are not reported.
        if (item->id == id) return entry;
    }
    platform::Debug::LogError("No item with id '" + id + "' in the item catalogue.");
    return nullptr;
}

const platform::GameObject* CatalogueEntryFor(const std::string& id) {
    const GameItems* catalogue = GameItems::Instance();
    if (!catalogue) {
        platform::Debug::LogError("No item catalogue to make '" + id + "' from.");
        return nullptr;
    }
    return catalogue->GetItemByID(id);
}
