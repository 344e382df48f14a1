#!/usr/bin/env python3
"""The server side of the room protocol, written from the protocol description with the outside
`websockets` library, for the room client's tests.

Usage: room_peer.py [LIFETIME_SECONDS [PORT]]

Listens on 127.0.0.1 with PORT, or a port chosen by the OS, prints "PORT <n>" and ends after the
lifetime (default 30 s). Every message is binary: int32 engine type (4 MESSAGE, 9 ENQUEUED,
2 PING, 3 PONG), then for 4 and 9 an int32 handler code and its payload; strings are an int32
UTF-8 byte count and the bytes; all little-endian.

- On connect: ON_CONNECTED (94) with a fresh id "c<n>", as MESSAGE, so the client handles it on
  its receiving thread.
- JOIN_RANDOM_ROOM (102): answered, as MESSAGE, with the name of the room (one room, "sala-1").
- ADD_OBJECT (120: owner, template, position): dropped unless the owner is the sender's id;
  else the object gets id "o<n>" and ADD_OBJECT (owner, template, position, id) goes, ENQUEUED,
  to every client of the room, the sender included.
- UPDATE_OBJECT (122: id, state): relayed as MESSAGE to the room's other clients, when the
  sender owns the object.
- REMOVE_OBJECT (121: id): from the owner, sent ENQUEUED to every client of the room; also
  for each object of a client that leaves.
- PING: answered with PONG.
Exit code 3: the websockets module is missing.
"""
import asyncio
import socket
import struct
import sys

MESSAGE, ENQUEUED, PING, PONG = 4, 9, 2, 3
ON_CONNECTED, JOIN_RANDOM_ROOM, ADD_OBJECT, REMOVE_OBJECT, UPDATE_OBJECT = 94, 102, 120, 121, 122
ROOM = "sala-1"


def string(text):
    data = text.encode("utf-8")
    return struct.pack("<i", len(data)) + data


def read_string(data, at):
    (length,) = struct.unpack_from("<i", data, at)
    if length < 0 or at + 4 + length > len(data):
        raise ValueError("bad string")
    return data[at + 4:at + 4 + length].decode("utf-8"), at + 4 + length


def message(kind, code, payload=b""):
    return struct.pack("<ii", kind, code) + payload


class Peer:
    def __init__(self):
        self.next_client = 0
        self.next_object = 0
        self.ids = {}       # websocket -> client id
        self.room = set()   # websockets in the room
        self.owners = {}    # object id -> websocket

    async def send(self, ws, data):
        try:
            await ws.send(data)
        except Exception:
            pass

    async def broadcast(self, data, skip=None):
        for ws in list(self.room):
            if ws is not skip:
                await self.send(ws, data)

    async def remove(self, object_id):
        self.owners.pop(object_id, None)
        await self.broadcast(message(ENQUEUED, REMOVE_OBJECT, string(object_id)))

    async def handle(self, ws, data):
        if len(data) < 4:
            return
        (kind,) = struct.unpack_from("<i", data, 0)
        if kind == PING:
            await self.send(ws, struct.pack("<i", PONG))
            return
        if kind not in (MESSAGE, ENQUEUED) or len(data) < 8:
            return
        (code,) = struct.unpack_from("<i", data, 4)
        if code == JOIN_RANDOM_ROOM:
            self.room.add(ws)
            await self.send(ws, message(MESSAGE, JOIN_RANDOM_ROOM, string(ROOM)))
        elif code == ADD_OBJECT and ws in self.room:
            owner, at = read_string(data, 8)
            template, position = struct.unpack_from("<ii", data, at)
            if owner != self.ids[ws]:
                return
            self.next_object += 1
            object_id = "o%d" % self.next_object
            self.owners[object_id] = ws
            payload = string(owner) + struct.pack("<ii", template, position) + string(object_id)
            await self.broadcast(message(ENQUEUED, ADD_OBJECT, payload))
        elif code == UPDATE_OBJECT:
            object_id, _ = read_string(data, 8)
            if self.owners.get(object_id) is ws:
                await self.broadcast(message(MESSAGE, UPDATE_OBJECT, data[8:]), skip=ws)
        elif code == REMOVE_OBJECT:
            object_id, _ = read_string(data, 8)
            if self.owners.get(object_id) is ws:
                await self.remove(object_id)

    async def serve(self, ws, path=None):
        self.next_client += 1
        self.ids[ws] = "c%d" % self.next_client
        await self.send(ws, message(MESSAGE, ON_CONNECTED, string(self.ids[ws])))
        try:
            async for data in ws:
                if isinstance(data, bytes):
                    try:
                        await self.handle(ws, data)
                    except (ValueError, struct.error, UnicodeDecodeError):
                        pass
        except Exception:
            pass
        finally:
            self.room.discard(ws)
            for object_id in [o for o, owner in self.owners.items() if owner is ws]:
                await self.remove(object_id)
            del self.ids[ws]


def main():
    lifetime = float(sys.argv[1]) if len(sys.argv) > 1 else 30.0
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    try:
        import websockets
    except ImportError:
        print("MISSING websockets", flush=True)
        sys.exit(3)

    async def run():
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port))
        sock.listen(16)
        peer = Peer()
        async with websockets.serve(peer.serve, sock=sock, max_size=1 << 16, ping_interval=None):
            print("PORT", sock.getsockname()[1], flush=True)
            await asyncio.sleep(lifetime)

    asyncio.run(run())


if __name__ == "__main__":
    main()
