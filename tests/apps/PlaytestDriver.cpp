/*
 * Plays the game through its input: actions become axis, key, pointer or text input followed by
 * stepped frames, and results are read back from the world. Waits, walks, drags and shots are all
 * built on Step. Higher actions chain the lower ones: mining finds a resource, walks to it, turns
 * the view until it is aimed at, then presses the key. The camera's turn per pixel is measured
 * during drags and kept for later ones.
 */
#include "PlaytestDriver.h"

#include <cmath>

#include "ClientTestKit.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/mining/Resource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "player/camera/MyCamera.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

using namespace platform;

namespace playtest {

namespace {

constexpr float kDt = 1.0f / 30.0f;
// Where the camera is turned from: a part of the screen no control of the HUD covers.
constexpr glm::vec2 kFreeScreenSpot{860.0f, 320.0f};

float Yaw(glm::vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

void Driver::Step() {
    // With `drawEvery_` at 3, steps 3, 6 and 9 go through `frame_` and the others through `step_`,
    // all with the same kDt. It must not be zero, being a divisor.
    if (++frameCount_ % drawEvery_ == 0) {
        frame_(kDt);
    } else {
        step_(kDt);
    }
}

void Driver::Frames(int count) {
    for (int i = 0; i < count; ++i) Step();
}

// The limit is in world time, not wall time, so it does not depend on how fast the test runs. With
// a condition that never holds this is a plain wait.
bool Driver::Until(const std::function<bool()>& done, double seconds) {
    const double end = world_.TimeNow() + seconds;
    while (world_.TimeNow() < end) {
        if (done()) return true;
        Step();
    }
    return done();
}

GameObject& Driver::Player() { return *test_support::OwnCharacter(world_); }

// The owner's camera leaves the character when it starts, so it is found through the character.
MyCamera* Driver::Orbit() {
    const auto* character = Player().GetComponent<ThirdPersonControllerV2>();
    GameObject* camera = character ? character->myCam.Get() : nullptr;
    return camera ? camera->GetComponent<MyCamera>() : nullptr;
}

Inventory1& Driver::Hotbar() {
    return *Player().GetComponentInChildren<TestCharacterController>()->inventory;
}

Inventory1& Driver::Hand() {
    return *Player().GetComponentInChildren<TestCharacterController>()->otherInventory;
}

int Driver::Count(const Inventory1& inventory, const std::string& id) {
    int units = 0;
    for (const auto& slot : inventory.slots) {
        if (slot && slot->item && slot->item->id == id) units += slot->amount;
    }
    return units;
}

InventorySlot1* Driver::SlotWith(const Inventory1& inventory, const std::string& id) {
    for (const auto& slot : inventory.slots) {
        if (slot && slot->item && slot->item->id == id) return slot.Get();
    }
    return nullptr;
}

InventorySlot1* Driver::EmptySlot(const Inventory1& inventory) {
    for (const auto& slot : inventory.slots) {
        if (slot && slot->IsEmpty()) return slot.Get();
    }
    return nullptr;
}

// Steers through the movement axes, working out the direction afresh at each step. True only on
// arrival; running out of time or a true `stop` gives false. Either way the axes are set back to
// zero, or the character would walk on.
bool Driver::WalkTo(glm::vec3 point, float within, double seconds, const std::function<bool()>& stop) {
    Input& input = world_.GetService<Input>();
    const double end = world_.TimeNow() + seconds;
    double nextCheck = world_.TimeNow() + 1.0;
    double sidestepUntil = 0.0;
    glm::vec3 lastCheck = Player().transform().GetPosition();
    bool arrived = false;
    while (world_.TimeNow() < end && !(stop && stop())) {
        const glm::vec3 at = Player().transform().GetPosition();
        glm::vec3 way = point - at;
        way.y = 0.0f;
        if (glm::length(way) <= within) {
            arrived = true;
            break;
        }
        way = glm::normalize(way);
        // Stuck against something for a second: step aside for half a second.
        if (world_.TimeNow() >= nextCheck) {
            if (Flat(at, lastCheck) < 0.3f) sidestepUntil = world_.TimeNow() + 0.5;
            lastCheck = at;
            nextCheck = world_.TimeNow() + 1.0;
        }
        // A quarter turn about the vertical: a way of (0, 0, 1) becomes (1, 0, 0).
        if (world_.TimeNow() < sidestepUntil) way = glm::vec3(way.z, 0.0f, -way.x);
        const Camera* camera = Camera::Main(world_);
        glm::vec3 forward = camera ? camera->transform().Forward() : glm::vec3(0, 0, 1);
        forward.y = 0.0f;
        forward = glm::normalize(forward);
        const glm::vec3 right(forward.z, 0.0f, -forward.x);
        // The axes are relative to the camera, so the world direction is split along its flat
        // right and forward. With the camera looking along +x, a way of +x gives Vertical 1 and
        // Horizontal 0.
        input.SetAxis("Horizontal", glm::dot(way, right));
        input.SetAxis("Vertical", glm::dot(way, forward));
        Step();
    }
    input.SetAxis("Horizontal", 0.0f);
    input.SetAxis("Vertical", 0.0f);
    Until([] { return false; }, 0.3);  // come to a stop
    return arrived;
}

// The camera looks at its pivot above the character, so the centre of the view goes through the pivot:
// it meets `point` when its forward is the way from the pivot to the point.
glm::vec2 Driver::AimError(glm::vec3 point) {
    const Camera* camera = Camera::Main(world_);
    const MyCamera* orbit = Orbit();
    if (!camera || !orbit || !orbit->target) return glm::vec2(0.0f);
    const glm::vec3 forward = camera->transform().Forward();
    const glm::vec3 to = point - orbit->target->GetPosition();
    auto pitch = [](glm::vec3 d) { return glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z)))); };
    // x is the yaw still to turn and y the pitch, positive downwards because `pitch` negates d.y.
    // DeltaAngle takes the short way round: from 170 to -170 degrees is 20, not -340.
    return glm::vec2(DeltaAngle(Yaw(forward), Yaw(to)), pitch(to) - pitch(forward));
}

// One step of a drag whose pointer is already down; returns the pointer's new position for the
// next call. At 0.25 degrees a pixel, 5 degrees ask for 20 pixels, while 20 degrees ask for 80 and
// are cut to 40, leaving the rest to later steps.
glm::vec2 Driver::DragBy(glm::vec2 at, glm::vec2 degrees) {
    MyCamera* orbit = Orbit();
    if (!orbit) return at;
    const glm::vec2 move(std::clamp(degrees.x / yawPerPixel_, -40.0f, 40.0f),
                         std::clamp(degrees.y / pitchPerPixel_, -40.0f, 40.0f));
    const glm::vec2 before(orbit->yAxis, orbit->xAxis);
    at += move;
    world_.GetService<Input>().PointerMove(kMouseLeftPointer, at);
    Step();
    // The rate is learnt from what the orbit took; the camera itself follows it smoothly.
    const glm::vec2 turned = glm::vec2(orbit->yAxis, orbit->xAxis) - before;
    // Tiny moves and turns are left out: their ratio says little, and a rate of zero would break
    // the division in the next call. The sign is learnt too, so an axis that turns the other way
    // is followed.
    if (std::fabs(move.x) > 0.05f && std::fabs(turned.x) > 0.001f) yawPerPixel_ = turned.x / move.x;
    if (std::fabs(move.y) > 0.05f && std::fabs(turned.y) > 0.001f) pitchPerPixel_ = turned.y / move.y;
    lastTurn_ = turned;
    return at;
}

// Drags in up to eight rounds, each released and left to settle before the error is measured
// again. With `level` false only the yaw is corrected.
bool Driver::Face(glm::vec3 point, bool level) {
    Input& input = world_.GetService<Input>();
    for (int attempt = 0; attempt < 8; ++attempt) {
        glm::vec2 left = AimError(point);
        if (!level) left.y = 0.0f;
        if (std::fabs(left.x) < 1.5f && std::fabs(left.y) < 1.5f) return true;
        glm::vec2 at = kFreeScreenSpot;
        input.PointerDown(kMouseLeftPointer, at);
        Step();
        for (int frame = 0; frame < 20 && glm::length(left) > 0.2f; ++frame) {
            at = DragBy(at, left);
            // Counted down by what the orbit turned, not measured from the camera, which lags
            // behind and would make the drag overshoot.
            left -= lastTurn_;
        }
        input.PointerUp(kMouseLeftPointer, at);
        Until([] { return false; }, 0.4);  // the camera catches up with its smoothing
    }
    return false;
}

// Holds the fire button and aims by dragging that same pointer. Once pressed, the pointer is
// released however the loop ends: `done` holds, the target is gone or time runs out.
bool Driver::ShootAt(GameObject& target, glm::vec3 aimOffset, const std::function<bool()>& done,
                     double seconds) {
    Input& input = world_.GetService<Input>();
    GameObject* fire = world_.Find("FireButton");
    if (!fire) return false;
    glm::vec2 at = RectOf(*fire).ScreenRect().Center();
    input.SetMousePosition(at);
    input.PointerDown(kMouseLeftPointer, at);
    Step();
    const double end = world_.TimeNow() + seconds;
    bool finished = false;
    while (world_.TimeNow() < end && !(finished = done())) {
        if (!target.IsAlive()) break;
        // A part of the error each frame: the camera lags behind the orbit, and the target moves.
        at = DragBy(at, AimError(target.transform().GetPosition() + aimOffset) * 0.3f);
    }
    input.PointerUp(kMouseLeftPointer, at);
    Step();
    return finished || done();
}

bool Driver::Aimed(const GameObject& target) {
    const auto* aim = Player().GetComponentInChildren<TestCharacterController>();
    const Component* aimed = aim ? aim->currentInteractable.Get() : nullptr;
    return aimed && &aimed->gameObject() == &target;
}

// Stands `standoff` away on the side the player comes from: target at x 10, player at 0, standoff
// 2 gives x 8. A player right on the target has no such side, so +z is taken. Each part must
// succeed before the next starts, and the last waits for the game itself to report the target as
// aimed at.
bool Driver::Approach(GameObject& target, float standoff) {
    const glm::vec3 there = target.transform().GetPosition();
    const glm::vec3 here = Player().transform().GetPosition();
    glm::vec3 back = here - there;
    back.y = 0.0f;
    const glm::vec3 stand =
        there + (glm::length(back) > 0.01f ? glm::normalize(back) : glm::vec3(0, 0, 1)) * standoff;
    return WalkTo(stand, 0.5f) && Face(there) && Until([&] { return Aimed(target); }, 1.0);
}

Resource* Driver::NearestResource(const std::string& id) {
    Resource* best = nullptr;
    float bestDistance = 1e9f;
    for (Resource* r : world_.FindObjectsOfType<Resource>()) {
        if (r->id != id || r->isFinished) continue;
        const float d = glm::distance(r->transform().GetPosition(), Player().transform().GetPosition());
        if (d < bestDistance) {
            bestDistance = d;
            best = r;
        }
    }
    return best;
}

// Takes up to six rounds, since a resource may be finished before it has dropped enough. Units
// already in the hotbar count, so it can succeed without mining.
bool Driver::MineUntil(const std::string& id, const std::string& material, int units) {
    for (int round = 0; round < 6; ++round) {
        if (Count(Hotbar(), material) >= units) return true;
        Resource* resource = NearestResource(id);
        if (!resource || !Approach(resource->gameObject(), 2.0f)) return false;
        for (int hit = 0; hit < 30 && !resource->isFinished && Count(Hotbar(), material) < units; ++hit) {
            Press(KeyCode::E);
            Frames(4);
        }
        Until([] { return false; }, 1.0);  // the last drops fly in
    }
    return Count(Hotbar(), material) >= units;
}

void Driver::HoldTool(const std::string& id) {
    InventorySlot1& hand = *Hand().slots.front();
    if (hand.item && hand.item->id == id) return;
    // A full hand is emptied first, which needs a free hotbar slot; the tool itself must be in the
    // hotbar, as neither lookup is checked for null.
    if (!hand.IsEmpty()) DragSlot(hand, *EmptySlot(Hotbar()));
    DragSlot(*SlotWith(Hotbar(), id), hand);
}

void Driver::Give(Inventory1& into, std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
        if (InventorySlot1* from = SlotWith(Hotbar(), id)) DragSlot(*from, *EmptySlot(into));
    }
}

void Driver::TakeAll(Inventory1& from) {
    for (const auto& slot : from.slots) {
        if (slot && !slot->IsEmpty()) DragSlot(*slot, *EmptySlot(Hotbar()));
    }
}

void Driver::Press(KeyCode key) {
    Input& input = world_.GetService<Input>();
    input.PressKey(key);
    Step();
    input.ReleaseKey(key);
    Step();
}

void Driver::Click(GameObject& widget) {
    client_test::Click(world_, widget, [&] { Step(); });
}

void Driver::ClickButton(const std::string& nameOrCaption) {
    if (Button* button = test_support::FindButton(world_, nameOrCaption)) Click(button->gameObject());
}

void Driver::Drag(GameObject& from, GameObject& to) {
    Input& input = world_.GetService<Input>();
    glm::vec2 at = RectOf(from).ScreenRect().Center();
    const glm::vec2 end = RectOf(to).ScreenRect().Center();
    input.SetMousePosition(at);
    input.PointerDown(kMouseLeftPointer, at);
    Step();
    for (int i = 1; i <= 4; ++i) {  // past the drag threshold, then on to the target
        // `at` stays at the start, so the moves land at 25, 50, 75 and 100 percent of the way.
        input.PointerMove(kMouseLeftPointer, at + (end - at) * (static_cast<float>(i) / 4.0f));
        Step();
    }
    input.PointerUp(kMouseLeftPointer, end);
    Step();
    Step();
}

void Driver::DragSlot(InventorySlot1& from, InventorySlot1& to) {
    Transform& slot = from.transform();
    // The icon is what gets dragged; a slot with too few children to have one is dragged itself.
    GameObject& icon = slot.ChildCount() > from.IconIndex() ? slot.GetChild(from.IconIndex())->gameObject()
                                                            : from.gameObject();
    Drag(icon, to.gameObject());
}

void Driver::Type(const std::string& text) {
    world_.GetService<Input>().TypeText(text);
    Step();
}

const RgbImage& Driver::Frame() {
    // The last Step may not have gone through `frame_`, so one is run before the buffer is read;
    // this also moves the game on by kDt.
    frame_(kDt);  // what the screen shows now
    return world_.GetService<Screen>().FrameBuffer();
}

std::pair<int, int> Driver::ShownOnScreen(GameObject& root) {
    const client_test::HudCheck check = client_test::CheckUiImages(world_, Frame(), &root);
    return {check.shown, check.checked};
}

}  // namespace playtest
