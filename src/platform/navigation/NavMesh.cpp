/*
 * Builds a Detour navigation mesh from the level's static colliders and walks agents over it with
 * a Detour crowd. A scene change only marks the mesh as outdated; the next query, placement or
 * step rebuilds it, which takes all registered agents out of the crowd until they are placed
 * again. An agent's crowdIndex_ is its slot in the current crowd, or -1 when it has none. In each
 * physics step Update places agents, sets their braking speed, runs the crowd and then copies
 * positions to the objects, or from the objects for agents it does not drive.
 */
#include "platform/navigation/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/World.h"
#include "platform/math/Quaternion.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

using namespace navigation_detail;

namespace {

// How far from a point the mesh is looked for: an agent must stand about on it; a destination may
// lie a little beside or above it.
constexpr float kDestinationHalfExtents[3] = {2.0f, 4.0f, 2.0f};
// Agents this close to the end of their path have arrived, whatever their stopping distance.
constexpr float kArrivalDistance = 0.05f;
// Caps both the polygons of a path and its corners in CalculatePath; a longer path is cut off at
// its far end.
constexpr int kMaxPathPolygons = 256;

// Detour allocates with its own allocator, so its objects have to go back through the matching
// dtFree function and not through delete.
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

glm::vec3 FromDetour(const float* v) { return {v[0], v[1], v[2]}; }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Describe(const glm::vec3& v) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

// Built afresh from the agent's settings at each use, so a speed lowered for braking in one step
// does not carry over to the next.
dtCrowdAgentParams AgentParams(const NavMeshAgent& agent) {
    dtCrowdAgentParams p{};
    p.radius = agent.GetRadius();
    p.height = agent.GetHeight();
    p.maxAcceleration = agent.GetAcceleration();
    p.maxSpeed = agent.GetSpeed();
    // Neighbours and walls within three metres: enough to steer round, cheap with a pillared level.
    p.collisionQueryRange = agent.GetRadius() * 6.0f;
    p.pathOptimizationRange = agent.GetRadius() * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Selects avoidance slot 0, the one Build tunes; the two have to stay the same number.
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.0f;
    return p;
}

// Whether the collider belongs to something that walks the mesh itself.
bool OnAgent(const Collider& collider) {
    // Parents count too: a collider on a child object of an agent would otherwise be built into
    // the mesh as fixed geometry at the spot where the agent happened to stand.
    for (const GameObject* go = &collider.gameObject(); go; go = go->ParentObject()) {
        if (go->GetComponent<NavMeshAgent>()) return true;
    }
    return false;
}

}  // namespace

// Members are destroyed in reverse order, so the crowd and the query go before the mesh they point
// into. Keep the mesh declared first.
struct NavMesh::Impl {
    NavMeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    dtQueryFilter filter;
};

NavMesh::NavMesh(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    world_.GetService<PhysicsWorld>();  // the level's colliders live there; its step runs first
    world_.ActiveSceneChanged().Add([this](const std::string&, const std::string&) { RequestRebuild(); }, this);
    hook_ = world_.AddFrameHook(FramePhase::Physics, [this] { Update(world_.GetTime().fixedDeltaTime); });
}

NavMesh::~NavMesh() {
    // Both the hook and the scene handler capture this, so they have to be gone before the object
    // is. The agents are not owned here; they only lose their link and their slot.
    world_.RemoveFrameHook(hook_);
    world_.ActiveSceneChanged().RemoveOwner(this);
    for (NavMeshAgent* agent : agents_) {
        agent->navMesh_ = nullptr;
        agent->crowdIndex_ = -1;
    }
}

// Only sets a flag, so several requests before the next use cost a single build.
void NavMesh::RequestRebuild() { buildPending_ = true; }

bool NavMesh::HasMesh() const { return impl_->mesh != nullptr; }

int NavMesh::PolygonCount() const {
    if (!impl_->mesh) return 0;
    const dtNavMesh& mesh = *impl_->mesh;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Tile slots without a header are empty and add nothing.
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

void NavMesh::EnsureBuilt() {
    if (buildPending_) Build();
}

bool NavMesh::Build() {
    // Cleared before the work, so a failed build is not tried again at every use but waits for the
    // next RequestRebuild.
    buildPending_ = false;
    for (NavMeshAgent* agent : agents_) agent->crowdIndex_ = -1;  // the crowd goes with the old mesh
    // The crowd and query hold plain pointers to the mesh and are released before it.
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh.reset();

    LevelGeometry geometry;
    for (Collider* collider : world_.GetService<PhysicsWorld>().StaticColliders()) {
        // Layer n is tested as bit n of the mask, so layer 3 needs the value 8 set; the shift
        // requires a layer from 0 to 31.
        if (!(settings.layerMask & (1u << collider->gameObject().GetLayer()))) continue;
        if (OnAgent(*collider)) continue;
        geometry.AddCollider(*collider);
    }
    std::string error;
    NavMeshPtr mesh = BuildNavMesh(geometry, settings, error);
    if (!mesh) {
        world_.GetLog().Warning("No navigation mesh for scene '" + world_.ActiveSceneName() + "': " + error + ".");
        return false;
    }
    impl_->query.reset(dtAllocNavMeshQuery());
    impl_->crowd.reset(dtAllocCrowd());
    // The crowd sizes its search box for placing agents from this radius, and Warp reads the same
    // box back. An agentRadius of 0.4 still gives 1.
    const float maxRadius = std::max(settings.agentRadius, 1.0f);
    if (!impl_->query || dtStatusFailed(impl_->query->init(mesh.get(), 4096)) || !impl_->crowd ||
        !impl_->crowd->init(std::max(settings.maxAgents, 1), maxRadius, mesh.get())) {
        world_.GetLog().Error("The navigation mesh query or crowd could not be set up.");
        // Query and crowd exist together or not at all. Warp tests only the query before it uses
        // the crowd, and Place tests only the crowd before RequestTarget uses the query.
        impl_->crowd.reset();
        impl_->query.reset();
        return false;
    }
    // Cheap avoidance: a late wave walks dozens of agents at once.
    dtObstacleAvoidanceParams avoidance = *impl_->crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    impl_->crowd->setObstacleAvoidanceParams(0, &avoidance);
    // Stored last, so HasMesh is true only when the query and crowd are ready as well. The move
    // does not change the mesh's address, which both already hold.
    impl_->mesh = std::move(mesh);
    for (NavMeshAgent* agent : agents_) {
        // Update leaves a warned agent alone until it moves; clearing the flag gives it a try on
        // the new mesh.
        agent->offMeshWarned_ = false;
        agent->seenVersion_ = ~0ull;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool NavMesh::SamplePosition(const glm::vec3& position, glm::vec3* nearest, float maxDistance) {
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!Finite(position) || !(maxDistance >= 0.0f)) {
        world_.GetLog().Warning("SamplePosition needs a finite position and a distance of at least 0.");
        return false;
    }
    EnsureBuilt();
    if (!impl_->query) return false;
    // Keeps the search box finite when the caller passes an infinite distance.
    const float reach = std::min(maxDistance, 1.0e4f);
    const float extents[3] = {reach, reach, reach};
    dtPolyRef ref = 0;
    float point[3];
    impl_->query->findNearestPoly(&position.x, extents, &impl_->filter, &ref, point);
    // The search box reaches further at its corners than the distance allows: with a limit of 2, a
    // point 1.9 away on both x and z lies in the box but is about 2.69 away, and is refused.
    if (!ref || glm::distance(FromDetour(point), position) > maxDistance) return false;
    if (nearest) *nearest = FromDetour(point);
    return true;
}

// An empty result means bad input, no mesh, or an end with no mesh near it. When the goal cannot
// be reached, Detour returns the path to the nearest polygon it could reach, so the last corner
// may lie short of it.
std::vector<glm::vec3> NavMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to) {
    std::vector<glm::vec3> corners;
    if (!Finite(from) || !Finite(to)) {
        world_.GetLog().Warning("CalculatePath needs finite end points.");
        return corners;
    }
    EnsureBuilt();
    if (!impl_->query) return corners;
    dtNavMeshQuery& q = *impl_->query;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    q.findNearestPoly(&from.x, kDestinationHalfExtents, &impl_->filter, &startRef, start);
    q.findNearestPoly(&to.x, kDestinationHalfExtents, &impl_->filter, &endRef, end);
    if (!startRef || !endRef) return corners;
    dtPolyRef path[kMaxPathPolygons];
    int pathCount = 0;
    q.findPath(startRef, endRef, start, end, &impl_->filter, path, &pathCount, kMaxPathPolygons);
    if (pathCount == 0) return corners;
    // Three floats for each corner; the corner limit passed below must match this size.
    float straight[kMaxPathPolygons * 3];
    int straightCount = 0;
    q.findStraightPath(start, end, path, pathCount, straight, nullptr, nullptr, &straightCount, kMaxPathPolygons);
    for (int i = 0; i < straightCount; ++i) corners.push_back(FromDetour(&straight[i * 3]));
    return corners;
}

// ---------------------------------------------------------------------------------------------
// Agents

void NavMesh::Register(NavMeshAgent& agent) {
    // A second entry would run the agent twice in each step.
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    agents_.push_back(&agent);
    agent.navMesh_ = this;
    agent.crowdIndex_ = -1;
    agent.seenVersion_ = ~0ull;
}

void NavMesh::Unregister(NavMeshAgent& agent) {
    // Has to come before the index is forgotten: the crowd has a fixed number of slots, and this
    // one would stay taken.
    Remove(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
    agent.navMesh_ = nullptr;
    agent.velocity_ = glm::vec3(0.0f);
}

void NavMesh::Remove(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent.crowdIndex_);
    // The crowd hands a freed slot to a later agent, so an old index could steer someone else.
    agent.crowdIndex_ = -1;
}

void NavMesh::WarnOffMesh(NavMeshAgent& agent) {
    // One warning for each spell off the mesh. Update also reads the flag to stop retrying an
    // agent that has not moved.
    if (agent.offMeshWarned_) return;
    agent.offMeshWarned_ = true;
    world_.GetLog().Warning("NavMeshAgent on '" + agent.name() + "' is not on a navigation mesh at " +
                            Describe(agent.transform().GetPosition()) + "; it stays where it is.");
}

// Puts the agent into the crowd where its object stands; false when there is no mesh under it.
bool NavMesh::Place(NavMeshAgent& agent) {
    // The build comes first because it clears the crowd indices; removing the agent next keeps it
    // from holding two slots.
    EnsureBuilt();
    Remove(agent);
    // Recorded before the attempt, so the pose counts as seen even when placing fails.
    agent.seenVersion_ = agent.transform().PoseVersion();
    agent.seenPosition_ = agent.transform().GetPosition();
    if (!impl_->crowd) {
        WarnOffMesh(agent);
        return false;
    }
    const glm::vec3 position = agent.transform().GetPosition();
    const dtCrowdAgentParams params = AgentParams(agent);
    const int index = impl_->crowd->addAgent(&position.x, &params);
    if (index < 0) {
        world_.GetLog().Warning("The navigation crowd is full; NavMeshAgent on '" + agent.name() + "' stays still.");
        return false;
    }
    // Detour gives out a slot even when it finds no polygon near the position and only marks the
    // agent invalid, so the slot has to be handed back here.
    if (impl_->crowd->getAgent(index)->state == DT_CROWDAGENT_STATE_INVALID) {
        impl_->crowd->removeAgent(index);
        WarnOffMesh(agent);
        return false;
    }
    agent.crowdIndex_ = index;
    agent.offMeshWarned_ = false;
    // A new slot has no target. This resumes an unfinished walk after a rebuild, a warp or a move
    // by code.
    if (agent.hasPath_ && !agent.arrived_) RequestTarget(agent);
    return true;
}

void NavMesh::RequestTarget(NavMeshAgent& agent) {
    if (agent.crowdIndex_ < 0) return;
    if (agent.stopped_) {
        impl_->crowd->resetMoveTarget(agent.crowdIndex_);
        return;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    // The polygon is looked up again from the stored point, since a polygon reference from an
    // earlier mesh means nothing in the current one.
    impl_->query->findNearestPoly(&agent.destination_.x, kDestinationHalfExtents, &impl_->filter, &ref, nearest);
    if (ref) impl_->crowd->requestMoveTarget(agent.crowdIndex_, ref, nearest);
}

bool NavMesh::SetDestination(NavMeshAgent& agent, const glm::vec3& destination) {
    if (!Finite(destination)) {
        world_.GetLog().Warning("NavMeshAgent on '" + agent.name() + "' was given a destination that is not finite.");
        return false;
    }
    // Place also runs a pending build. Past this block the agent has a valid slot, so the query
    // and crowd can be used without further tests.
    if (agent.crowdIndex_ < 0 || agent.MovedByCode() || buildPending_) {
        if (!Place(agent)) return false;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    impl_->query->findNearestPoly(&destination.x, kDestinationHalfExtents, &impl_->filter, &ref, nearest);
    if (!ref) {
        world_.GetLog().Warning("NavMeshAgent on '" + agent.name() + "': destination " + Describe(destination) +
                                " is not on the navigation mesh; ignored.");
        return false;
    }
    // Read before the flags below are overwritten.
    const bool wasWalking = agent.hasPath_ && !agent.arrived_ && !agent.stopped_;
    // The point on the mesh is kept, not the one asked for. Measured to a point 3 m above the
    // floor, the remaining distance could never fall to the stopping distance.
    agent.destination_ = FromDetour(nearest);
    agent.driven_ = true;
    agent.hasPath_ = true;
    agent.arrived_ = false;
    // The destination is only remembered; Stop(agent, false) sends the agent on its way.
    if (agent.stopped_) {
        impl_->crowd->resetMoveTarget(agent.crowdIndex_);
        return true;
    }
    // A chaser sets its destination every frame: within the polygon it is already heading for, the
    // end of its path just moves, and no new path is searched.
    dtCrowdAgent* a = impl_->crowd->getEditableAgent(agent.crowdIndex_);
    if (wasWalking && a->targetState == DT_CROWDAGENT_TARGET_VALID && a->targetRef == ref &&
        a->corridor.moveTargetPosition(nearest, impl_->query.get(), &impl_->filter)) {
        // The crowd keeps the target in the corridor and in targetPos; the copy keeps the two
        // equal after the corridor's end has moved.
        dtVcopy(a->targetPos, a->corridor.getTarget());
        return true;
    }
    impl_->crowd->requestMoveTarget(agent.crowdIndex_, ref, nearest);
    return true;
}

void NavMesh::Stop(NavMeshAgent& agent, bool stopped) {
    // Set even for an agent outside the crowd, because RequestTarget reads it when the agent is
    // placed later. The destination stays, unlike in ResetPath.
    agent.stopped_ = stopped;
    if (agent.crowdIndex_ < 0) return;
    if (stopped) {
        impl_->crowd->resetMoveTarget(agent.crowdIndex_);
    } else if (agent.hasPath_ && !agent.arrived_) {
        RequestTarget(agent);
    }
}

void NavMesh::ResetPath(NavMeshAgent& agent) {
    // Leaves stopped_ as it is, so a stopped agent given a new destination still waits.
    agent.hasPath_ = false;
    agent.arrived_ = false;
    if (agent.crowdIndex_ >= 0) impl_->crowd->resetMoveTarget(agent.crowdIndex_);
}

bool NavMesh::Warp(NavMeshAgent& agent, const glm::vec3& position) {
    if (!Finite(position)) {
        world_.GetLog().Warning("NavMeshAgent on '" + agent.name() + "' cannot warp to a position that is not finite.");
        return false;
    }
    glm::vec3 onMesh;
    EnsureBuilt();
    if (!impl_->query) {
        WarnOffMesh(agent);
        return false;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    // The crowd's own placement box, smaller or larger than the one for destinations, so a point
    // accepted here is also within reach when Place adds the agent.
    const float* extents = impl_->crowd->getQueryHalfExtents();
    impl_->query->findNearestPoly(&position.x, extents, &impl_->filter, &ref, nearest);
    if (!ref) {
        world_.GetLog().Warning("NavMeshAgent on '" + agent.name() + "' cannot warp to " + Describe(position) +
                                ", which is not on the navigation mesh.");
        return false;
    }
    onMesh = FromDetour(nearest);
    // Place reads the position from the transform, so the move has to come first.
    agent.transform().SetPosition(onMesh);
    agent.velocity_ = glm::vec3(0.0f);
    return Place(agent);
}

void NavMesh::ApplyParameters(NavMeshAgent& agent) {
    // An agent outside the crowd needs nothing here; Place reads its settings when it joins.
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return;
    const dtCrowdAgentParams params = AgentParams(agent);
    impl_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
}

bool NavMesh::PathPending(const NavMeshAgent& agent) const {
    if (agent.crowdIndex_ < 0 || !impl_->crowd || !agent.hasPath_) return false;
    // These three states lie between the request and a finished path search.
    const unsigned char state = impl_->crowd->getAgent(agent.crowdIndex_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavMesh::RemainingDistance(const NavMeshAgent& agent) const {
    if (!agent.hasPath_) return 0.0f;
    const glm::vec3 position = agent.transform().GetPosition();
    // Without a usable path the straight line to the destination is the only measure, and it can
    // be shorter than the walk.
    if (agent.crowdIndex_ < 0 || !impl_->crowd || agent.arrived_ || PathPending(agent)) {
        return glm::distance(position, agent.destination_);
    }
    const dtCrowdAgent* a = impl_->crowd->getAgent(agent.crowdIndex_);
    if (a->ncorners == 0) return glm::distance(FromDetour(a->npos), agent.destination_);
    // Along the corners the crowd looks ahead to; past the last known corner, straight on.
    float distance = 0.0f;
    // Starts from the crowd's position, which during Update can be newer than the object's.
    glm::vec3 from = FromDetour(a->npos);
    for (int i = 0; i < a->ncorners; ++i) {
        const glm::vec3 corner = FromDetour(&a->cornerVerts[i * 3]);
        distance += glm::distance(from, corner);
        from = corner;
    }
    // The crowd knows only the next few corners. With legs of 3 and 4 m and a last corner 5 m from
    // the destination, the result is 12, or 7 if that corner is the path's end.
    if (!(a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END)) distance += glm::distance(from, agent.destination_);
    return distance;
}

// ---------------------------------------------------------------------------------------------
// The step

void NavMesh::Update(float dt) {
    if (agents_.empty() || !(dt > 0.0f)) return;
    EnsureBuilt();
    // Agents not yet on the mesh try to join; driven agents moved by code join again where they
    // stand (the others follow their objects below without a new place on the mesh).
    for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(agents_)) {
        // Read before Place, which records the current pose as seen.
        const bool moved = agent->MovedByCode();
        if (agent->crowdIndex_ < 0) {
            if (moved || !agent->offMeshWarned_) Place(*agent);  // off the mesh and still there: quiet
        } else if (moved && agent->driven_) {
            Place(*agent);
        }
    }
    if (!impl_->crowd) return;
    // Braking: an agent slows so that it comes to rest at its stopping distance, not past it.
    for (NavMeshAgent* agent : agents_) {
        if (agent->crowdIndex_ < 0 || !agent->driven_) continue;
        // Starts from full speed, so the limit is lifted again once the agent has no reason to
        // brake.
        dtCrowdAgentParams params = AgentParams(*agent);
        const dtCrowdAgent* a = impl_->crowd->getAgent(agent->crowdIndex_);
        if (agent->hasPath_ && !agent->arrived_ && agent->GetStoppingDistance() > 0.0f &&
            a->targetState == DT_CROWDAGENT_TARGET_VALID) {
            const float room = std::max(RemainingDistance(*agent) - agent->GetStoppingDistance(), 0.0f);
            // The speed from which the agent can just stop within the room left, from v * v = 2 *
            // a * d: with an acceleration of 8, 1 m of room allows 4 m/s, 0.25 m allows 2 and none
            // allows 0.
            params.maxSpeed = std::min(params.maxSpeed, std::sqrt(2.0f * agent->GetAcceleration() * room));
        }
        if (params.maxSpeed != a->params.maxSpeed) impl_->crowd->updateAgentParameters(agent->crowdIndex_, &params);
    }
    impl_->crowd->update(dt, nullptr);

    for (NavMeshAgent* agent : agents_) {
        if (agent->crowdIndex_ < 0) continue;
        const dtCrowdAgent* a = impl_->crowd->getAgent(agent->crowdIndex_);
        // Only the client that drives the agent lets the crowd move its object; elsewhere the crowd
        // keeps it where its object stands, as an obstacle for the others.
        if (!agent->driven_) {
            dtCrowdAgent* editable = impl_->crowd->getEditableAgent(agent->crowdIndex_);
            const glm::vec3 position = agent->transform().GetPosition();
            dtVcopy(editable->npos, &position.x);
            // Neighbours avoid by velocity, so a leftover one would make them steer round a motion
            // that is not happening.
            dtVset(editable->vel, 0.0f, 0.0f, 0.0f);
            agent->velocity_ = glm::vec3(0.0f);
            continue;
        }
        agent->velocity_ = FromDetour(a->vel);
        Transform& t = agent->transform();
        t.SetPosition(FromDetour(a->npos));
        // Height is dropped so the agent stays upright on slopes. The limit is on the squared
        // speed, so below 0.1 m/s it keeps its facing.
        const glm::vec3 flat(agent->velocity_.x, 0.0f, agent->velocity_.z);
        if (agent->updateRotation && glm::dot(flat, flat) > 0.01f) {
            // Angular speed is in degrees per second: 120 with a step of 0.02 s turns at most 2.4
            // degrees.
            t.SetRotation(RotateTowards(t.GetRotation(), LookRotation(flat), agent->GetAngularSpeed() * dt));
        }
        // Taken after both writes; any earlier and the step's own move would be left out of the
        // last seen pose.
        agent->seenVersion_ = t.PoseVersion();
        agent->seenPosition_ = t.GetPosition();
        // A valid target is required because a pending path reports the straight line, which may
        // be short across a wall. The tolerance is needed as braking slows the agent toward 0 at
        // the stopping distance: with 1.5 it arrives at 1.55.
        if (agent->hasPath_ && !agent->arrived_ && !agent->stopped_ && a->targetState == DT_CROWDAGENT_TARGET_VALID &&
            RemainingDistance(*agent) <= std::max(agent->GetStoppingDistance(), 0.0f) + kArrivalDistance) {
            agent->arrived_ = true;
            // Clears the crowd's target so the agent comes to rest. hasPath_ stays true, and the
            // next SetDestination clears arrived_.
            impl_->crowd->resetMoveTarget(agent->crowdIndex_);
        }
    }
}

}  // namespace platform
