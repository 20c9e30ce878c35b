#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/data/RecordWriter.h"

class Item1;

// The records of the world snapshot. Fields are written in the order they are declared here, which
// is the order of the saved document.
namespace Pellindor::Saving {

enum class EnumChoiceTechUsed { NONE = 0, TECH = 1, WORK = 2 };

struct DataSlotsSaving {
    platform::Ref<Item1> item;
    int quantity = 0;

    void WriteFields(platform::RecordWriter& w) const;
};

struct DataRobotSaving;

struct DataPlayerSaving {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    float healthy = 0.0f;
    float hunger = 0.0f;
    float thirsty = 0.0f;
    int expLevel = 0;
    int levelPlayer = 0;
    std::vector<DataSlotsSaving> inventory = std::vector<DataSlotsSaving>(8);
    std::vector<DataSlotsSaving> wearableInventory = std::vector<DataSlotsSaving>(4);
    std::vector<DataRobotSaving> robotAssigned;
    float progressionStory = 0.0f;

    void WriteFields(platform::RecordWriter& w) const;
};

// Not saved: a robot entry's inventory stays out of the document.
struct DataChestRobotSaving {
    std::vector<platform::Ref<Item1>> inventory = std::vector<platform::Ref<Item1>>(8);
};

struct DataRobotSaving {
    glm::vec3 position{0.0f};
    DataPlayerSaving assigned;  // written in full, not as a reference
    bool follow = false;
    EnumChoiceTechUsed action = EnumChoiceTechUsed::NONE;
    platform::Ref<platform::GameObject> workRessources;
    platform::Ref<Item1> equiped;
    DataChestRobotSaving inventory;

    void WriteFields(platform::RecordWriter& w) const;
};

struct DataTechTreeSaving {
    int level = 0;
    std::vector<std::string> activate;
    std::vector<std::string> assign;

    void WriteFields(platform::RecordWriter& w) const;
};

// Free-form data of a component; `data` itself is untyped and not saved.
struct DataCustomSaving {
    std::string name;
    std::string description;
    platform::Ref<platform::Component> component;
    std::string dataSavingName;
    const void* data = nullptr;

    void WriteFields(platform::RecordWriter& w) const;
};

struct DataPositionElement {
    platform::Ref<platform::GameObject> obj;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{0.0f};

    void WriteFields(platform::RecordWriter& w) const;
};

// Three parallel lists: entry i of each describes the same object.
struct DataObjectMapSaving {
    std::vector<platform::Ref<platform::GameObject>> objWithInstanceId;
    std::vector<glm::vec3> position;
    std::vector<glm::vec3> rotation;

    void WriteFields(platform::RecordWriter& w) const;
};

}  // namespace Pellindor::Saving

struct DataChestSaving {
    std::vector<platform::Ref<Item1>> chest = std::vector<platform::Ref<Item1>>(4);

    void WriteFields(platform::RecordWriter& w) const;
};

struct DataQuestSaving {
    std::string questName;
    bool get = false;
    bool validate = false;

    void WriteFields(platform::RecordWriter& w) const;
};
