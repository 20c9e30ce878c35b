/*
 * Builds the loading overlay's robot from primitive shapes, then a camera aimed beside it, and
 * hands that camera to the overlay's canvas. The figure and the camera are both placed from the
 * position and rotation constants of FunkyLoaderController, so changing those moves the two
 * together. Both hang under the overlay as siblings, so moving the figure later does not carry the
 * camera along.
 */
#include "content/LoadingRobot.h"

#include <string>

#include "match/flow/FunkyLoaderController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"

using namespace platform;

namespace content {

namespace {

// Where the overlay stands its Robot, and the way the figure then faces.
glm::vec3 RobotPlace() {
    const auto& p = FunkyLoaderController::kRobotPosition;
    return glm::vec3(p[0], p[1], p[2]);
}
glm::quat RobotTurn() {
    const auto& q = FunkyLoaderController::kRobotRotation;
    // The constant stores x, y, z, w, while glm's constructor takes w first; passing the four in
    // stored order would give a different rotation.
    return glm::quat(q[3], q[0], q[1], q[2]);
}

// Position and size are local to the robot, so the figure can be assembled about its own origin
// and moved as a whole afterwards.
GameObject* Part(GameObject& robot, const std::string& name, PrimitiveType type, glm::vec3 at, glm::vec3 size,
                 const std::shared_ptr<Material>& material) {
    GameObject* part = robot.world().CreateGameObject(name, &robot.transform());
    part->transform().SetLocalPosition(at);
    part->transform().SetLocalScale(size);
    part->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(type);
    part->AddComponent<MeshRenderer>()->SetMaterial(material);
    return part;
}

}  // namespace

GameObject* BuildLoadingRobot(GameObject& overlay) {
    World& world = overlay.world();
    // The materials are made on the first call and shared by any robot built later.
    static const auto shell = Material::Create("Robot Shell", Color(0.78f, 0.8f, 0.86f, 1.0f));
    static const auto joint = Material::Create("Robot Joint", Color(0.3f, 0.32f, 0.38f, 1.0f));
    static const auto eyes = Material::Create("Robot Eyes", Color(0.3f, 0.9f, 1.0f, 1.0f));
    static const auto light = Material::Create("Robot Light", Color(1.0f, 0.45f, 0.2f, 1.0f));

    // Built facing +z about its middle; the overlay turns it to face its camera.
    GameObject* robot = world.CreateGameObject("Robot", &overlay.transform());
    Part(*robot, "Body", PrimitiveType::Box, glm::vec3(0.0f, -0.1f, 0.0f), glm::vec3(0.7f, 0.8f, 0.45f),
         shell);
    Part(*robot, "Neck", PrimitiveType::Cylinder, glm::vec3(0.0f, 0.38f, 0.0f),
         glm::vec3(0.16f, 0.08f, 0.16f), joint);
    Part(*robot, "Head", PrimitiveType::Box, glm::vec3(0.0f, 0.62f, 0.0f), glm::vec3(0.55f, 0.4f, 0.45f),
         shell);
    // One offset mirrors the paired parts: eyes at 0.13 from the middle, legs at 0.13 * 1.5 =
    // 0.195 and arms at 0.13 * 3.6 = 0.468, outside the body's half width of 0.35.
    for (float side : {-0.13f, 0.13f}) {
        Part(*robot, "Eye", PrimitiveType::Sphere, glm::vec3(side, 0.65f, 0.22f), glm::vec3(0.11f), eyes);
        Part(*robot, "Arm", PrimitiveType::Capsule, glm::vec3(side * 3.6f, -0.1f, 0.0f),
             glm::vec3(0.14f, 0.3f, 0.14f), joint);
        Part(*robot, "Leg", PrimitiveType::Capsule, glm::vec3(side * 1.5f, -0.75f, 0.0f),
             glm::vec3(0.16f, 0.25f, 0.16f), joint);
    }
    Part(*robot, "Antenna", PrimitiveType::Cylinder, glm::vec3(0.0f, 0.92f, 0.0f),
         glm::vec3(0.03f, 0.1f, 0.03f), joint);
    Part(*robot, "AntennaLight", PrimitiveType::Sphere, glm::vec3(0.0f, 1.05f, 0.0f), glm::vec3(0.1f), light);
    robot->transform().SetPositionAndRotation(RobotPlace(), RobotTurn());

    // In front of the figure and a little to its side, looking past it so it stands left of the spinner.
    GameObject* eye = world.CreateGameObject("RobotCamera", &overlay.transform());
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 40.0f;
    const glm::vec3 facing = RobotTurn() * glm::vec3(0.0f, 0.0f, 1.0f);
    // Horizontal and at right angles to the facing: a figure facing +z gives (1, 0, 0). A figure
    // facing straight up or down would give a zero vector, which cannot be normalised.
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), facing));
    eye->transform().SetPosition(RobotPlace() + facing * 7.0f - side * 1.5f + glm::vec3(0.0f, 0.8f, 0.0f));
    // The aim is 2.6 to one side of the figure while the camera stands only 1.5 to that side,
    // which keeps the robot off the middle of the picture.
    eye->transform().LookAt(RobotPlace() - side * 2.6f);
    if (auto* canvas = overlay.GetComponent<Canvas>()) canvas->worldCamera = camera;
    return robot;
}

}  // namespace content
