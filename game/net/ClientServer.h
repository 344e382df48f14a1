#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/net/ByteSocketComponent.h"
#include "game/net/ServerGameObjects.h"
#include "game/net/ServerObjects.h"

namespace game {

class GameObjectSync;

// The room client: the socket client with the game's message handlers, the room joined and
// the registry of networked objects. One per scene. It learns its id from the server, joins a
// random room on request, creates copies of the objects other clients announce, hands state
// updates to the objects and removes the ones the server says are gone.
class ClientServer : public ByteSocketComponent {
 public:
  static ClientServer* instance;  // the scene's room client; main thread only

  BytePacket packet;                       // send buffer of the join request (main thread)
  std::atomic<bool> inRoom{false};         // set by the join reply, cleared by a new session
  std::int32_t joinRoomPacketDebug = 102;  // handler code sent as the join request
  ServerGameObjects serverObjects;
  // Own objects in the order they asked to be registered (main thread); never shortened, so
  // a position here stays valid for the echo that carries it back.
  std::vector<engine::Ref<GameObjectSync>> localObjects;
  ServerObjects store;  // the shared templates, the same on every client

  ClientServer();
  ~ClientServer() override;
  ClientServer(const ClientServer&) = delete;
  ClientServer& operator=(const ClientServer&) = delete;

  // The id the server gave this client (`sid`); empty before ON_CONNECTED. Any thread.
  std::string clientId() const;
  // The joined room's name as the server sent it. Any thread.
  std::string currentRoom() const;

  // Sends the join request: `joinRoomPacketDebug` alone, enqueued (8 bytes on the wire). From
  // then on every new session (a server restart, a connection made again) joins by itself.
  void JoinRoom();
  // Sends a join into the room of that name (JOIN_NAMED_ROOM and the name, enqueued), for a
  // room the player picked from the list. The reply is the random join's when the room takes
  // the player; a full or unknown room refuses, and `refusedRoom()` names it. A new session
  // asks for the same room again, and falls back to the random join if it is refused then
  // (a restarted server has none of the old rooms).
  void JoinNamedRoom(const std::string& name);
  // The room that refused this run's join by name; empty while none has. Any thread.
  std::string refusedRoom() const;
  // Emit through the scene's room client; dropped when there is none.
  static void Send(BytePacket& packet, bool enqueued);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnConnectedMessage(const BinaryIOEvent& event);
  // A new id after an earlier one: the old session's room and objects are gone on the server.
  // Copies of other players' objects go; own objects stay in play and register again once
  // the room is joined. Main thread.
  void RenewSession();
  void OnJoinRandomRoom(const BinaryIOEvent& event);
  void OnJoinNamedRefused(const BinaryIOEvent& event);
  // The join of a new session: the room asked for, else a random one.
  void Rejoin();
  void OnAddObject(const BinaryIOEvent& event);
  void OnRemoveObject(const BinaryIOEvent& event);
  void OnUpdateObject(const BinaryIOEvent& event);
  // Scene changes belong to the main thread: a message that arrives elsewhere (a server that
  // sent it as MESSAGE) is handed over and handled at the next frame. True when handed over.
  bool HandOver(const BinaryIOEvent& event, void (ClientServer::*handler)(const BinaryIOEvent&));

  mutable std::mutex sessionLock;  // sid and room: handlers may run on the receiving thread
  std::string room_;
  std::string wantedRoom_;              // the room asked for by name; empty: a random one
  std::string refusedRoom_;             // the room that refused the join by name
  std::atomic<bool> wantsRoom_{false};  // the player joined a room in this run
  std::atomic<bool> hadRoom_{false};    // a room took the player in this run
  engine::Ref<ClientServer> self_;
};

}  // namespace game
