// Writes the seed corpora of the fuzz targets: a few scripts that play real sessions, so that fuzzing
// starts from messages the server and the client accept and mutates from there.
//
//   fuzz_seeds DIR    writes DIR/room_server/*.script and DIR/network_client/*.script
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzScript.h"
#include "platform/net/protocol/Messages.h"

using namespace platform;
using namespace platform::net;
using fuzz::AddStep;
using Script = std::vector<uint8_t>;

namespace {

// Builds the stream blob carried by the Sync and Synced seeds: the send time, the byte 2, then two
// nested blobs. The first holds a position and a rotation, the second the byte 1 and one float.
// That is the order in which the client target's Player template adds its transform sync and its
// parameter sync with one tracked float, so a change to that template needs a change here.
Bytes StreamPayload(double sentAt) {
    Bytes pose;
    Writer poseOut(pose);
    poseOut(glm::vec3(1, 2, 3)), poseOut(glm::quat(1, 0, 0, 0));
    Bytes parameters;
    Writer parametersOut(parameters);
    parametersOut(uint8_t{1}), parametersOut(Value(1.5f));
    Bytes payload;
    Writer out(payload);
    out(sentAt), out(uint8_t{2}), out(pose), out(parameters);
    return payload;
}

// ---- the room server: what clients send ----
void From(Script& s, int connection, const msg::ClientMessage& m) {
    // The control byte carries both the step kind and the connection. Connection 3 gives 0 | 3 <<
    // 2 = 12, which the server target splits back into kind 12 & 3 = 0 and slot 12 >> 2 = 3.
    AddStep(s, fuzz::ServerControl(fuzz::ServerStep::Message, connection), msg::Encode(m));
}

// Each script becomes one input, and the target builds a new server per input, so a script must
// greet, join and create everything it later uses.
std::vector<Script> ServerSeeds() {
    std::vector<Script> seeds;
    Script room;
    From(room, 0, msg::Hello{kProtocolVersion, "ann"});
    // A second connection greets with a name already in use, so duplicate names are covered from
    // the start.
    From(room, 1, msg::Hello{kProtocolVersion, "ann"});
    From(room, 2, msg::Hello{kProtocolVersion, ""});
    From(room, 2, msg::JoinLobby{"customLobby"});
    From(room, 0, msg::JoinLobby{"customLobby"});
    From(room, 0, msg::CreateRoom{"abc", 4, true, true, {{"nickname", std::string("Ann")}}});
    From(room, 1, msg::JoinRoom{"abc", {{"score", 0}}});
    // View ids are the actor number times kViewsPerActor plus a small index, so this is view 1 of
    // actor 1. Template and method names must be those FuzzConfig registers: Player, Enemy,
    // SetSkin, Hit and Note.
    From(room, 0, msg::Instantiate{kViewsPerActor + 1, "Player", {1, 2, 3}, {1, 0, 0, 0}, false});
    From(room, 0, msg::Instantiate{kViewsPerActor + 2, "Enemy", {0, 0, 0}, {1, 0, 0, 0}, true});
    From(room, 1, msg::Call{kViewsPerActor + 2, "Hit", CallTarget::All, {10, std::string("ann#2")}});
    From(room, 0, msg::Call{kViewsPerActor + 1, "SetSkin", CallTarget::AllBufferedReplace, {2.0f}});
    From(room, 0, msg::Call{1, "Note", CallTarget::AllBuffered, {std::string("scene")}});
    From(room, 0, msg::Sync{kViewsPerActor + 1, StreamPayload(1.0)});
    From(room, 1, msg::SetProperties{{{"score", 100}}});
    From(room, 0, msg::SetRoomFlags{false, true});
    From(room, 0, msg::DestroyView{kViewsPerActor + 2});
    // The target moves its clock by a quarter of the byte, so 40 advances it by 10.0.
    AddStep(room, fuzz::ServerControl(fuzz::ServerStep::Wait, 0), {40});
    // The room's creator drops out while connection 1 is still in the room, so the server has to
    // clean up after one player and carry on for the other.
    AddStep(room, fuzz::ServerControl(fuzz::ServerStep::Disconnect, 0), {});
    From(room, 2, msg::JoinRandom{{}});
    From(room, 1, msg::LeaveRoom{});
    seeds.push_back(room);

    Script quick;
    From(quick, 3, msg::Hello{kProtocolVersion, "bob"});
    // No room exists yet on this fresh server, so nothing can match; the same request from
    // connection 4 below comes after a room was created.
    From(quick, 3, msg::JoinRandom{{}});
    From(quick, 3, msg::CreateRoom{"", 0, true, true, {}});
    From(quick, 4, msg::Hello{kProtocolVersion, "cat"});
    From(quick, 4, msg::JoinRandom{{}});
    From(quick, 4, msg::Instantiate{2 * kViewsPerActor + 1, "Player", {}, {0, 0, 0, 1}, false});
    From(quick, 4, msg::Sync{2 * kViewsPerActor + 1, StreamPayload(2.5)});
    From(quick, 4, msg::LeaveLobby{});
    seeds.push_back(quick);
    return seeds;
}

// ---- the client: what the server sends, frames and the game's own requests ----
void Arrives(Script& s, const msg::ServerMessage& m) { AddStep(s, 0, msg::Encode(m)); }
// The client target takes the control byte modulo 3: 0 is an arriving message, 1 a frame, 2 a
// local request.
void Frame(Script& s) { AddStep(s, 1, {}); }
// The first byte picks the request in LocalRequest; the second is read only by request 2, as an
// offset from kViewsPerActor.
void Local(Script& s, uint8_t what, uint8_t view = 1) { AddStep(s, 2, {what, view}); }

std::vector<Script> ClientSeeds() {
    std::vector<Script> seeds;
    Script game;
    Arrives(game, msg::Welcome{"user-2"});
    Arrives(game, msg::LobbyJoined{"customLobby"});
    Arrives(game, msg::RoomList{{{"abc", 1, 4, false}, {"old", 2, 4, true}}});
    Arrives(game, msg::RoomJoined{false, "abc", 4, true, true, 2, 1, {{1, "user-1", {{"score", 5}}}, {2, "user-2", {}}}});
    Arrives(game, msg::Instantiated{1, kViewsPerActor + 1, "Player", {1, 2, 3}, {1, 0, 0, 0}, 1});
    Arrives(game, msg::Instantiated{1, kViewsPerActor + 2, "Player", {0, 0, 0}, {1, 0, 0, 0}, 0});
    Frame(game);
    Arrives(game, msg::Called{1, kViewsPerActor + 1, "Hit", {4, std::string("user-2")}});
    Arrives(game, msg::Synced{1, kViewsPerActor + 1, StreamPayload(1.0)});
    // The same pose stamped 0.05 later, which gives the view a second sample to follow the first.
    Arrives(game, msg::Synced{1, kViewsPerActor + 1, StreamPayload(1.05)});
    Local(game, 0);
    Local(game, 3);
    Frame(game);
    Arrives(game, msg::PlayerJoined{{3, "user-3", {{"nickname", std::string("Cat")}}}});
    Arrives(game, msg::PropertiesChanged{3, {{"score", 10}}});
    Arrives(game, msg::PlayerLeft{1});
    Arrives(game, msg::MasterChanged{2});
    // Asks for a room object only after MasterChanged has named player 2, which is this client.
    Local(game, 1);
    // Calls Hit on view kViewsPerActor + 2 and destroys it locally; the server's ViewDestroyed for
    // the same id follows.
    Local(game, 2, 2);
    Arrives(game, msg::ViewDestroyed{kViewsPerActor + 2});
    Arrives(game, msg::RoomFlags{false, true});
    Arrives(game, msg::Refused{ErrorCode::LimitReached, "full"});
    Frame(game);
    Arrives(game, msg::RoomLeft{});
    Arrives(game, msg::OperationFailed{msg::Operation::JoinRandom, ErrorCode::NoMatchFound, "none"});
    Frame(game);
    seeds.push_back(game);
    return seeds;
}

// Writes seed-0.script, seed-1.script and so on, and stops at the first failure, leaving the files
// already written.
bool Write(const std::filesystem::path& dir, const std::vector<Script>& seeds) {
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir / ("seed-" + std::to_string(i) + ".script"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        // A stream that failed to open stays failed through the write, so this one test covers
        // both cases.
        if (!out) return false;
    }
    return true;
}

}  // namespace

// Exits with 2 for wrong usage and 1 for a failed write. The client seeds are not attempted when
// the server seeds fail.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    if (!Write(dir / "room_server", ServerSeeds()) || !Write(dir / "network_client", ClientSeeds())) {
        std::fprintf(stderr, "fuzz_seeds: could not write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
