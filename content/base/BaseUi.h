#pragma once

#include <string>
#include <vector>

#include "content/HudWidgets.h"
#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

class Crafting;
class Inventory1;
class Item1;

namespace platform {
class World;
}

// The screens of the base (buildings, stations, the robot, the NPCs' windows), built from the HUD's
// widget helpers: menu panels on canvases of their own over the HUD, slot grids and slot lists.
namespace content::base_ui {

inline constexpr const char* kRecipeSlotTemplate = "RecipeSlot";    // a tap shows its recipe
inline constexpr const char* kDisplaySlotTemplate = "DisplaySlot";  // shows an item, takes nothing
inline constexpr const char* kFurnaceSlotTemplate = "FurnaceSlot";  // with its progress bar
inline constexpr const char* kRobotResourceSlotTemplate = "RobotResourceSlot";  // with its lock

inline constexpr float kCell = 64.0f;
inline constexpr float kGap = 6.0f;
inline constexpr int kMenuCanvasOrder = 30;  // over the player's screen

inline constexpr platform::Color kPanelColour{0.06f, 0.07f, 0.11f, 0.94f};
inline constexpr platform::Color kActionColour{0.2f, 0.45f, 0.3f, 1.0f};
inline constexpr platform::Color kMenuColour{0.2f, 0.3f, 0.45f, 1.0f};
inline constexpr platform::Color kCloseColour{0.4f, 0.38f, 0.42f, 1.0f};

// Where a building's menu stands: right of the item card, above the hotbar.
inline const hud::Placement kMenuPlacement{hud::kCentre, hud::kCentre, glm::vec2(80.0f, 10.0f),
                                           glm::vec2(720.0f, 440.0f)};

// The slot templates of the base's screens (the HUD registers the plain slot and its icon).
void RegisterBaseSlotTemplates(platform::World& world);

// A screen canvas under `owner`, hidden until its owner shows it.
platform::GameObject* HiddenCanvas(platform::GameObject& owner, const std::string& name,
                                   int sortingOrder = kMenuCanvasOrder);
// A menu: a dark card that takes the clicks meant for what lies under it, its title at the top.
platform::GameObject* MenuPanel(platform::Transform& parent, const std::string& name,
                                const std::string& title, const hud::Placement& at = kMenuPlacement);
// A small caption, left-aligned, at the top-left offset of its parent.
platform::Text* Caption(platform::Transform& parent, const std::string& text, glm::vec2 topLeft,
                        float width = 300.0f);
// A button at an offset from a corner of its parent.
platform::Button* MenuButton(platform::Transform& parent, const std::string& name, const std::string& caption,
                             const hud::Placement& at, platform::Color color = kMenuColour);
// A close button in the top-right corner of a panel.
platform::Button* CloseButton(platform::Transform& panel, const std::string& caption = "CLOSE");

// The size of a grid of `cells` cells in rows of `columns`.
glm::vec2 GridSize(int cells, int columns);
// A list whose children (slots made at run time) are kept in rows of `columns`, from `topLeft`.
platform::Transform* SlotList(platform::Transform& parent, const std::string& name, int columns, int rows,
                              glm::vec2 topLeft);
// An inventory of `slots` slots made now from `slotTemplate`, in rows of `columns` from `topLeft`.
Inventory1* SlotGrid(platform::Transform& parent, const std::string& name, int slots, int columns,
                     glm::vec2 topLeft, const std::string& slotTemplate = "HudSlot");

// A bar that fills from the left (its fill is returned), with a caption over it.
platform::Image* CaptionedBar(platform::Transform& parent, const std::string& name,
                              const std::string& caption, glm::vec2 topLeft, float width,
                              platform::Color fill);

// A slider drawn as a track with a fill that follows its value.
platform::Slider* TrackSlider(platform::Transform& parent, const std::string& name, const hud::Placement& at);

// Shows a slider's value as the fill of an image.
class SliderFill : public platform::Component {
public:
    platform::Ref<platform::Slider> slider;
    platform::Ref<platform::Image> fill;

    void LateUpdate() override;
};

// The widgets of a crafting station.
struct StationWidgets {
    platform::Transform* list = nullptr;    // what it makes
    platform::Transform* recipe = nullptr;  // the tapped item's materials
    Inventory1* materials = nullptr;        // materials in, made items out
    platform::Slider* slider = nullptr;     // how many
    platform::Text* count = nullptr;
    platform::Button* action = nullptr;  // craft or upgrade
    platform::GameObject* barParent = nullptr;
    platform::Image* bar = nullptr;
    platform::GameObject* blocker = nullptr;
};

// A station's widgets in `panel`: its list (under `listCaption`), the recipe row, its materials (an inventory
// of `materialSlots` made here unless `materials` is given), the count slider unless `withCount` is off, the
// action button, the progress bar and the input blocker over the panel.
StationWidgets BuildStationWidgets(platform::Transform& panel, const std::string& listCaption,
                                   const std::string& actionCaption, Inventory1* materials, int materialSlots,
                                   bool withCount = true);

// Gives a crafting station its widgets and the items it makes, and binds its craft button and slider.
void WireCraftingStation(Crafting& station, const StationWidgets& widgets,
                         const std::vector<Item1*>& craftables);

}  // namespace content::base_ui
