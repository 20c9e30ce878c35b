#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <initializer_list>
#include <string>

#include "platform/input/KeyCode.h"

class Inventory1;
class InventorySlot1;
class MyCamera;
class Resource;

namespace platform {
class GameObject;
class RgbImage;
class World;
}  // namespace platform

namespace playtest {

// A scripted player at the window of one device: it walks with the movement axes, turns the camera
// by dragging on the screen, presses keys, clicks and drags widgets with the mouse, all through the
// device's input the way the window feeds it, and reads the game's state to decide its next move.
class Driver {
public:
    // `frame` runs one frame of the device of `dt` seconds: a displayed frame of its window, or a step
    // of a device without one. With a window, only every `drawEvery`th frame is drawn (`step` runs the
    // others without drawing), and a frame is drawn before the screen is read.
    Driver(platform::World& world, std::function<void(float dt)> frame,
           std::function<void(float dt)> step = nullptr, int drawEvery = 1)
        : world_(world),
          frame_(std::move(frame)),
          step_(std::move(step)),
          drawEvery_(step_ ? drawEvery : 1) {}

    // Frames of the device (of 1/30 s when it draws them).
    void Frames(int count);
    // Frames until `done` holds; false when it did not within `seconds` of game time.
    bool Until(const std::function<bool()>& done, double seconds);

    // ---- the player's character and inventories ----
    platform::GameObject& Player();
    Inventory1& Hotbar();
    Inventory1& Hand();
    // Units of items with this id in the inventory.
    static int Count(const Inventory1& inventory, const std::string& id);
    static InventorySlot1* SlotWith(const Inventory1& inventory, const std::string& id);
    static InventorySlot1* EmptySlot(const Inventory1& inventory);

    // ---- moving ----
    // Walks (camera-relative, as the keys do) until the character is within `within` of `point` on the
    // ground; false when it got stuck or ran out of time.
    bool WalkTo(glm::vec3 point, float within = 0.6f, double seconds = 25.0,
                const std::function<bool()>& stop = nullptr);
    // Walks until within `standoff` of the object, then turns the camera until the centre of the view
    // meets it (the aim's target is then `target`).
    bool Approach(platform::GameObject& target, float standoff);
    // Turns the camera by dragging on a free part of the screen until it looks at `point`: along the
    // ground only, or up and down as well (`level`).
    bool Face(glm::vec3 point, bool level = false);
    // Holds FIRE and keeps dragging the view onto the object (the finger on FIRE turns the camera too)
    // until `done` holds; false when it did not within `seconds`.
    bool ShootAt(platform::GameObject& target, glm::vec3 aimOffset, const std::function<bool()>& done,
                 double seconds);
    // Whether the aim (the centre of the view) is on `target` now.
    bool Aimed(const platform::GameObject& target);

    // ---- playing ----
    // The standing resource of this kind (by id) nearest to the character.
    Resource* NearestResource(const std::string& id);
    // Mines resources of a kind one after another, with E at each, until the hotbar holds `units` of
    // `material` (the drops fly in by themselves); false when it ran out of resources or tries.
    bool MineUntil(const std::string& id, const std::string& material, int units);
    // Puts the tool with this id into the HAND slot, taking out what is there first.
    void HoldTool(const std::string& id);
    // Drags every stack of these ids from the hotbar into free slots of `into`.
    void Give(Inventory1& into, std::initializer_list<const char*> ids);
    // Drags everything out of `from` back into the hotbar.
    void TakeAll(Inventory1& from);

    // ---- pressing ----
    void Press(platform::KeyCode key);
    void Click(platform::GameObject& widget);
    void ClickButton(const std::string& nameOrCaption);
    // A mouse drag from the middle of one widget to the middle of another.
    void Drag(platform::GameObject& from, platform::GameObject& to);
    // Drags a slot's icon onto another slot: its whole stack moves there.
    void DragSlot(InventorySlot1& from, InventorySlot1& to);
    void Type(const std::string& text);

    // ---- the screen ----
    const platform::RgbImage& Frame();
    // Of the opaque images under `root` whose middle nothing drawn later covers, how many show their
    // own colour in the frame read back from the screen, and how many there were.
    std::pair<int, int> ShownOnScreen(platform::GameObject& root);

    platform::World& world() { return world_; }

private:
    void Step();
    MyCamera* Orbit();
    // The camera's yaw and pitch errors toward `point`, in degrees.
    glm::vec2 AimError(glm::vec3 point);
    // One frame of drag from `at` meant to turn the orbit by `degrees` (yaw, pitch down); answers the
    // new pointer place, and what the orbit turned in lastTurn_.
    glm::vec2 DragBy(glm::vec2 at, glm::vec2 degrees);

    platform::World& world_;
    std::function<void(float)> frame_;
    std::function<void(float)> step_;
    int drawEvery_ = 1;
    int frameCount_ = 0;
    float yawPerPixel_ = 8.0f;  // what a pixel of drag turns the camera, learnt while turning
    float pitchPerPixel_ = -8.0f;
    glm::vec2 lastTurn_{0.0f};
};

}  // namespace playtest
