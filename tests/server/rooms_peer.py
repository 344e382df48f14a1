#!/usr/bin/env python3
"""Room clients for the server tests, written against the outside `websockets` library and
Python's own struct and urllib rather than the game's C++ code.

Usage: rooms_peer.py MODE WS_PORT HTTP_PORT

Prints one "ok ..." line per check and exits 0, or prints "FAIL: why" and exits 1.
Exit code 3: the websockets module is missing. Modes:
  protocol   two clients through a whole session: ids, join, object echo, relay, pings, removal
             when the owner leaves, the goodbye text, and the room list as it goes
  capacity   nine clients fill a room of eight and open a second; leaving empties the list
  hostile    one client sends junk, cut messages, oversize messages and messages claiming
             another owner; its roommate's object stays its own and the server still serves
  refused    with --max-clients 2 the third connection is turned away, and other paths too
  slowreader a roommate that never reads while the owner floods updates: the server drops
             what no longer fits the reader's queue, counts it, and keeps serving the owner
"""
import asyncio
import json
import os
import random
import struct
import sys
import urllib.error
import urllib.request

try:
    import websockets
except ImportError:
    print("MISSING websockets", flush=True)
    sys.exit(3)

MESSAGE, ENQUEUED, PING, PONG = 4, 9, 2, 3
ON_CONNECTED, JOIN_RANDOM_ROOM, ADD_OBJECT, REMOVE_OBJECT, UPDATE_OBJECT = 94, 102, 120, 121, 122
TIMEOUT = 5.0


class Fail(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Fail(what)
    print("ok", what, flush=True)


def pack_string(text):
    data = text.encode("utf-8")
    return struct.pack("<i", len(data)) + data


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def int(self):
        value, = struct.unpack_from("<i", self.data, self.at)
        self.at += 4
        return value

    def string(self):
        n = self.int()
        text = self.data[self.at:self.at + n].decode("utf-8")
        self.at += n
        return text

    def floats(self, count):
        values = struct.unpack_from("<%df" % count, self.data, self.at)
        self.at += 4 * count
        return values


class Client:
    def __init__(self, ws_port):
        self.url = "ws://127.0.0.1:%d/socket.io/?EIO=4&transport=websocket" % ws_port
        self.ws = None
        self.sid = None
        self.room = None

    async def open(self):
        self.ws = await websockets.connect(self.url, ping_interval=None, max_size=None)
        kind, code, body = await self.expect(ON_CONNECTED)
        check(kind == ENQUEUED, "ON_CONNECTED comes enqueued")
        self.sid = body.string()
        return self

    async def recv(self):
        data = await asyncio.wait_for(self.ws.recv(), TIMEOUT)
        if not isinstance(data, bytes):
            raise Fail("a text message from the server: %r" % data)
        return data

    async def expect(self, code):
        """The next handler message, which must have `code`."""
        data = await self.recv()
        reader = Reader(data)
        kind = reader.int()
        got = reader.int() if len(data) >= 8 else None
        if got != code:
            raise Fail("expected code %d, got %r in %r" % (code, got, data))
        return kind, got, reader

    async def quiet(self, seconds=0.3):
        """True when nothing arrives for `seconds`."""
        try:
            data = await asyncio.wait_for(self.ws.recv(), seconds)
        except asyncio.TimeoutError:
            return True
        print("   unexpected message", data, flush=True)
        return False

    async def join(self):
        await self.ws.send(struct.pack("<ii", ENQUEUED, JOIN_RANDOM_ROOM))
        kind, _, body = await self.expect(JOIN_RANDOM_ROOM)
        self.room = body.string()
        return self.room

    async def add(self, template, position, owner=None):
        owner = self.sid if owner is None else owner
        await self.ws.send(struct.pack("<ii", ENQUEUED, ADD_OBJECT) + pack_string(owner) +
                           struct.pack("<ii", template, position))

    async def read_add(self):
        kind, _, body = await self.expect(ADD_OBJECT)
        return kind, body.string(), body.int(), body.int(), body.string()

    def update(self, object_id, x):
        return (struct.pack("<ii", MESSAGE, UPDATE_OBJECT) + pack_string(object_id) +
                struct.pack("<6f", x, 2.0, 3.0, 0.0, 45.0, 0.0))


def rooms(http_port):
    with urllib.request.urlopen("http://127.0.0.1:%d/rooms" % http_port, timeout=TIMEOUT) as r:
        check(r.headers.get("Content-Type") == "application/json", "the room list is JSON")
        return json.loads(r.read().decode("utf-8"))


def stats(http_port):
    with urllib.request.urlopen("http://127.0.0.1:%d/stats" % http_port, timeout=TIMEOUT) as r:
        return json.loads(r.read().decode("utf-8"))


async def protocol(ws_port, http_port):
    a = await Client(ws_port).open()
    b = await Client(ws_port).open()
    check(a.sid and b.sid and a.sid != b.sid, "each connection has its own id")
    check(rooms(http_port) == [], "no rooms before anyone joins")

    room = await a.join()
    check(await b.join() == room, "both join the same room")
    check(rooms(http_port) == [{"name": room, "capacity": 8, "count": 2}],
          "the room list shows the room with two of eight")

    await a.add(3, 0)
    echo, remote = await a.read_add(), await b.read_add()
    check(echo == remote, "owner and roommate get the same ADD_OBJECT")
    kind, owner, template, position, object_id = echo
    check((kind, owner, template, position) == (ENQUEUED, a.sid, 3, 0),
          "ADD_OBJECT is enqueued with owner, template index and list position")
    check(object_id != "", "the object has an id")

    await a.ws.send(a.update(object_id, 1.5))
    relayed = await b.recv()
    check(relayed == a.update(object_id, 1.5), "the update reaches the roommate byte for byte")
    check(await a.quiet(), "the sender does not get its own update back")
    await b.ws.send(b.update(object_id, 9.0))
    check(await a.quiet(), "an update from a client that is not the owner goes nowhere")

    await a.ws.send(struct.pack("<i", PING))
    check(await a.recv() == struct.pack("<i", PONG), "an engine PING gets a binary PONG")
    waiter = await a.ws.ping()
    await asyncio.wait_for(waiter, TIMEOUT)
    check(await a.recv() == struct.pack("<i", PONG), "a ping frame also gets a binary PONG")

    c = await Client(ws_port).open()
    await c.join()
    late = await c.read_add()
    check(late[1:] == (a.sid, 3, 0, object_id), "a latecomer is told of the object already there")

    await a.ws.send("41")
    await asyncio.wait_for(a.ws.wait_closed(), TIMEOUT)
    check(a.ws.close_code == 1000, "the goodbye text closes the connection normally")
    for other in (b, c):
        kind, _, body = await other.expect(REMOVE_OBJECT)
        check(kind == ENQUEUED and body.string() == object_id,
              "the owner's leaving removes its object for the others")
    check(rooms(http_port)[0]["count"] == 2, "the room counts the two left")
    await b.ws.close()
    await c.ws.close()
    await asyncio.sleep(0.2)
    check(rooms(http_port) == [], "the empty room leaves the list")
    check(stats(http_port)["dropped"]["notOwner"] == 1, "the refused update is counted")


async def capacity(ws_port, http_port):
    clients = [await Client(ws_port).open() for _ in range(9)]
    names = [await c.join() for c in clients]
    check(len(set(names[:8])) == 1 and names[8] != names[0], "the ninth client opens a new room")
    listed = rooms(http_port)
    check([(r["name"], r["capacity"], r["count"]) for r in listed] ==
          [(names[0], 8, 8), (names[8], 8, 1)], "the list shows 8/8 and 1/8")
    await clients[0].ws.close()
    await asyncio.sleep(0.2)
    newcomer = await Client(ws_port).open()
    check(await newcomer.join() == names[0], "a freed place is given to the next client")
    for c in clients[1:] + [newcomer]:
        await c.ws.close()
    await asyncio.sleep(0.2)
    check(rooms(http_port) == [], "no rooms once everyone has gone")


async def hostile(ws_port, http_port):
    victim = await Client(ws_port).open()
    attacker = await Client(ws_port).open()
    await victim.join()
    await attacker.join()
    await victim.add(0, 0)
    object_id = (await victim.read_add())[4]
    await attacker.read_add()

    rng = random.Random(1224)
    sent = 0
    seeds = [struct.pack("<ii", ENQUEUED, ADD_OBJECT) + pack_string(victim.sid) +
             struct.pack("<ii", 0, 0),
             attacker.update(object_id, 5.0),
             struct.pack("<ii", ENQUEUED, REMOVE_OBJECT) + pack_string(object_id)]
    for seed in seeds:  # the foreign ones, whole
        await attacker.ws.send(seed)
        sent += 1
    for _ in range(600):
        choice = rng.random()
        if choice < 0.4:
            message = os.urandom(rng.randrange(0, 48))
        elif choice < 0.8:
            seed = rng.choice(seeds)
            message = seed[:rng.randrange(0, len(seed))]
        else:
            message = struct.pack("<ii", MESSAGE, UPDATE_OBJECT) + pack_string("x" * 10)
            message = message[:8] + struct.pack("<i", rng.choice([-1, -100000, 2**31 - 1]))
        await attacker.ws.send(message)
        sent += 1
    await attacker.ws.send(b"\x04\x00\x00\x00" * 20000)  # 80,000 bytes: over the limit
    await attacker.ws.send("not the goodbye")

    check(await victim.quiet(0.5), "nothing of the junk reaches the roommate")
    await victim.ws.send(victim.update(object_id, 1.0))
    check(await attacker.recv() == victim.update(object_id, 1.0),
          "the roommate's object is still its own, and the attacker is still served")
    counters = stats(http_port)["dropped"]
    check(counters["oversize"] == 1, "the oversize message is counted")
    check(counters["foreignOwner"] >= 1 and counters["notOwner"] >= 2,
          "foreign owners and updates of others' objects are counted")
    check(counters["malformed"] >= 100, "the malformed messages are counted")
    fresh = await Client(ws_port).open()
    check(await fresh.join() == victim.room, "a new client is served as usual")
    for c in (victim, attacker, fresh):
        await c.ws.close()


async def refused(ws_port, http_port):
    a = await Client(ws_port).open()
    b = await Client(ws_port).open()
    try:
        await websockets.connect(a.url, ping_interval=None)
        raise Fail("a third connection was taken")
    except websockets.InvalidStatusCode as error:
        check(error.status_code == 503, "the third client is turned away with 503")
    try:
        await websockets.connect("ws://127.0.0.1:%d/elsewhere" % ws_port)
        raise Fail("a WebSocket at another path was taken")
    except websockets.InvalidStatusCode as error:
        check(error.status_code == 404, "another path is not found")
    for path, status in (("/nothing", 404),):
        try:
            urllib.request.urlopen("http://127.0.0.1:%d%s" % (http_port, path), timeout=TIMEOUT)
            raise Fail("%s answered" % path)
        except urllib.error.HTTPError as error:
            check(error.code == status, "the room list server answers %s with %d" % (path, status))
    request = urllib.request.Request("http://127.0.0.1:%d/rooms" % http_port, data=b"x",
                                     method="POST")
    try:
        urllib.request.urlopen(request, timeout=TIMEOUT)
        raise Fail("a POST with a body was answered 2xx")
    except (urllib.error.HTTPError, urllib.error.URLError, ConnectionError):
        check(True, "a POST to the room list is refused")
    check(stats(http_port)["rejected"] == 1, "the refusal is counted")
    await a.ws.close()
    await b.ws.close()


async def slowreader(ws_port, http_port):
    owner = await Client(ws_port).open()
    reader = await Client(ws_port).open()
    await owner.join()
    await reader.join()
    await owner.add(0, 0)
    object_id = (await owner.read_add())[4]
    # From here the reader reads nothing, so its socket and then its queue on the server fill.
    state = struct.pack("<ii", MESSAGE, UPDATE_OBJECT) + pack_string(object_id) + bytes(4000)
    for _ in range(10000):  # 40 MB, far past what the sockets and the queue hold
        await owner.ws.send(state)
    await owner.ws.send(struct.pack("<i", PING))
    check(await owner.recv() == struct.pack("<i", PONG), "the owner is still served at once")
    dropped = stats(http_port)["dropped"]["sendQueueFull"]
    check(dropped > 1000, "the updates the reader cannot take are dropped and counted")
    check(stats(http_port)["clients"] == 2, "the slow reader is not thrown out for it")
    await owner.ws.close()
    reader.ws.transport.abort()


def main():
    mode, ws_port, http_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    modes = {"protocol": protocol, "capacity": capacity, "hostile": hostile, "refused": refused,
             "slowreader": slowreader}
    try:
        asyncio.run(modes[mode](ws_port, http_port))
    except Fail as failure:
        print("FAIL:", failure, flush=True)
        sys.exit(1)
    except Exception as error:  # a crash of the peer, or the server hanging up unexpectedly
        print("FAIL: %s: %s" % (type(error).__name__, error), flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
