#!/usr/bin/env python3
"""Room clients for the server tests, written against the outside `websockets` library and
Python's own struct and urllib rather than the game's C++ code.

Usage: rooms_peer.py MODE WS_PORT HTTP_PORT [COUNT]

Prints one "ok ..." line per check and exits 0, or prints "FAIL: why" and exits 1.
Exit code 3: the websockets module is missing. Modes:
  protocol   two clients through a whole session: ids, join, object echo, relay, pings, removal
             when the owner leaves, the goodbye text, and the room list as it goes
  capacity   nine clients fill a room of eight and open a second; leaving empties the list
  named      the join by name (110): into a chosen room that is not the first with a place,
             refused (110 and the name) for a full room and for one that does not exist
  hostile    one client sends junk, cut messages, oversize messages and messages claiming
             another owner; its roommate's object stays its own and the server still serves
  refused    with --max-clients 2 the third connection is turned away, and other paths too
  slowreader a roommate that never reads while the owner floods updates: the server drops
             what no longer fits the reader's queue, counts it, and keeps serving the owner
  paused     a roommate that stops reading for a while gets the newest state when it reads
             again, not the backlog, and then fresh states again
  flood      one member sends as fast as it can: it is held to its rate, and its two honest
             roommates lose none of each other's updates
  http       what the upgrade refuses, with which status: a huge header (431), a body (413),
             another method (405), a malformed Sec-WebSocket-Key (400); and the messages a
             client sends right behind its upgrade request are served
  limits     with --max-clients 4 --max-per-address 3 --handshake-timeout 1.5 --join-timeout 1:
             the cap per address, sockets still in the handshake counted, the join deadline
  order      eight roommates each send bursts of updates of mixed sizes, add a second object
             and send its updates too, all at once: every receiver gets each sender's states
             in order without repeats, the newest of each, and a second object's updates only
             after its add (run with --message-rate 0 --queue-age 30)
  idle       with --idle-timeout 1 --join-timeout 0: a client that answers pings outlives
             the timeout several times over; one that never answers is pinged once, at half
             the timeout, and closed at the whole
  churn      COUNT connections one after another, each served at once
  bigmessage COUNT idle clients that each sent one large message hold no large buffers
"""
import asyncio
import base64
import json
import os
import random
import socket
import struct
import sys
import time
import urllib.error
import urllib.request

try:
    import websockets
except ImportError:
    print("MISSING websockets", flush=True)
    sys.exit(3)

MESSAGE, ENQUEUED, PING, PONG = 4, 9, 2, 3
ON_CONNECTED, JOIN_RANDOM_ROOM, ADD_OBJECT, REMOVE_OBJECT, UPDATE_OBJECT = 94, 102, 120, 121, 122
JOIN_NAMED_ROOM = 110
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
    def __init__(self, ws_port, source="127.0.0.1", **options):
        self.url = "ws://127.0.0.1:%d/socket.io/?EIO=4&transport=websocket" % ws_port
        self.source = source
        self.options = options
        self.ws = None
        self.sid = None
        self.room = None

    async def open(self):
        self.ws = await websockets.connect(self.url, ping_interval=None, max_size=None,
                                           local_addr=(self.source, 0), **self.options)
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

    async def join_named(self, name):
        """The room's name when the server seats the client there, None when it refuses."""
        await self.ws.send(struct.pack("<ii", ENQUEUED, JOIN_NAMED_ROOM) + pack_string(name))
        data = await self.recv()
        reader = Reader(data)
        kind, code = reader.int(), reader.int()
        check(kind == ENQUEUED, "the answer to a join by name comes enqueued")
        answered = reader.string()
        if code == JOIN_NAMED_ROOM:
            check(answered == name, "a refusal names the room asked for")
            return None
        if code != JOIN_RANDOM_ROOM:
            raise Fail("a join by name answered with code %d" % code)
        self.room = answered
        return answered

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


async def named(ws_port, http_port):
    # Run with --room-capacity 2: two rooms, each with a place once the second of the first goes.
    first = [await Client(ws_port).open() for _ in range(3)]
    names = [await c.join() for c in first]
    check(names[0] == names[1] != names[2], "two fill the first room, the third opens another")
    await first[1].ws.close()
    await asyncio.sleep(0.2)
    check([r["count"] for r in rooms(http_port)] == [1, 1], "both rooms have a place")
    await first[2].add(1, 0)
    _, _, _, _, object_id = await first[2].read_add()

    chooser = await Client(ws_port).open()
    check(await chooser.join_named(names[2]) == names[2],
          "a join by name lands in that room, not the first with a place")
    late = await chooser.read_add()
    check(late[4] == object_id, "and is told of the objects there")
    check(await chooser.quiet(), "nothing more comes")
    check([r["count"] for r in rooms(http_port)] == [1, 2], "the chosen room counts the newcomer")

    refused = await Client(ws_port).open()
    check(await refused.join_named(names[2]) is None, "a full room refuses the join by name")
    check(await refused.join_named("Sala 404") is None, "so does a room that does not exist")
    await refused.add(1, 0)
    check(await refused.quiet(), "refused, the client is in no room: its object goes nowhere")
    check(await refused.join() == names[0], "the random join still seats it in the first room")
    for c in (first[0], first[2], chooser, refused):
        await c.ws.close()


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
    try:
        await websockets.connect("ws://127.0.0.1:%d/elsewhere" % ws_port)
        raise Fail("a WebSocket at another path was taken")
    except websockets.InvalidStatusCode as error:
        check(error.status_code == 404, "another path is not found")
    await asyncio.sleep(0.2)
    b = await Client(ws_port).open()
    try:
        await websockets.connect(a.url, ping_interval=None)
        raise Fail("a third connection was taken")
    except websockets.InvalidStatusCode as error:
        check(error.status_code == 503, "the third client is turned away with 503")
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
    except urllib.error.HTTPError as error:
        check(error.code == 413, "a POST with a body to the room list is refused with 413")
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
    counters = stats(http_port)["dropped"]
    dropped = counters["sendQueueFull"] + counters["superseded"] + counters["stale"]
    check(dropped > 1000, "the updates the reader cannot take are dropped and counted")
    check(stats(http_port)["clients"] == 2, "the slow reader is not thrown out for it")
    await owner.ws.close()
    reader.ws.transport.abort()

def stamped_update(object_id, sequence, size=0):
    """An update whose state carries its sequence number and when it was sent."""
    return (struct.pack("<ii", MESSAGE, UPDATE_OBJECT) + pack_string(object_id) +
            struct.pack("<id", sequence, time.monotonic()) + bytes(size))


def read_stamp(data):
    reader = Reader(data)
    reader.int(), reader.int(), reader.string()
    sequence, = struct.unpack_from("<i", reader.data, reader.at)
    sent, = struct.unpack_from("<d", reader.data, reader.at + 4)
    return sequence, time.monotonic() - sent


async def pair(ws_port, **reader_options):
    owner = await Client(ws_port).open()
    reader = await Client(ws_port, **reader_options).open()
    await owner.join()
    await reader.join()
    await owner.add(0, 0)
    object_id = (await owner.read_add())[4]
    await reader.read_add()
    return owner, reader, object_id


async def paused(ws_port, http_port):
    # The reader's own library holds little; its kernel holds what its receive buffer takes.
    owner, reader, object_id = await pair(ws_port, max_queue=1, read_limit=4096)
    sent = 0

    async def send(count, per_second):
        nonlocal sent
        for _ in range(count):
            await owner.ws.send(stamped_update(object_id, sent, 4000))
            sent += 1
            await asyncio.sleep(1.0 / per_second)

    # 3 s at 200 updates a second that the reader does not read; then, as a game goes on
    # sending, 3 s at 20 a second while it reads again.
    await send(600, 200)
    backlog = sent
    sending = asyncio.ensure_future(send(60, 20))
    received = []  # (sequence, delay, when)
    started = time.monotonic()
    while not sending.done() or time.monotonic() - started < 3.5:
        try:
            data = await asyncio.wait_for(reader.ws.recv(), 0.5)
        except asyncio.TimeoutError:
            if sending.done():
                break
            continue
        sequence, delay = read_stamp(data)
        received.append((sequence, delay, time.monotonic() - started))
    await sending
    caught_up = [r for r in received if r[0] < backlog]
    print("   %d of the %d updates sent during the pause reached the reader; %d in all" % (
        len(caught_up), backlog, len(received)), flush=True)
    check(len(caught_up) < 100, "the paused reader is not handed the backlog")
    sequences = [r[0] for r in received]
    check(sequences == sorted(set(sequences)), "what it gets is in order, without repeats")
    late = [r[1] for r in received if r[2] > 1.5]
    check(late and max(late) < 0.25, "a moment later every state arrives fresh (worst %.0f ms)" % (
        1000 * max(late or [0])))
    check(sequences[-1] >= sent - 2, "and the newest state arrives")
    dropped = stats(http_port)["dropped"]
    check(dropped["superseded"] + dropped["stale"] > backlog // 2,
          "the states that were overtaken are counted")
    await owner.ws.close()
    await reader.ws.close()


async def flood(ws_port, http_port):
    flooder = await Client(ws_port).open()
    honest = [await Client(ws_port).open() for _ in range(2)]
    for c in [flooder] + honest:
        await c.join()
    ids = []
    for c in [flooder] + honest:
        await c.add(0, 0)
        ids.append((await c.read_add())[4])
        for other in [flooder] + honest:
            if other is not c:
                await other.read_add()
    flood_id = ids[0]
    stop = asyncio.Event()
    flood_state = stamped_update(flood_id, 0, 4000)
    flooded = 0

    async def run_flood():
        nonlocal flooded
        while not stop.is_set():
            for _ in range(100):
                await flooder.ws.send(flood_state)
            flooded += 100
            await asyncio.sleep(0)

    seconds, rate = 3.0, 20
    got = {0: [], 1: []}
    from_flooder = [0, 0]

    async def honest_client(i):
        me, other_id = honest[i], ids[2 - i]
        my_id = ids[1 + i]

        async def send():
            for n in range(int(seconds * rate)):
                await me.ws.send(stamped_update(my_id, n))
                await asyncio.sleep(1.0 / rate)

        async def receive():
            deadline = time.monotonic() + seconds + 2.0
            while time.monotonic() < deadline:
                try:
                    data = await asyncio.wait_for(me.ws.recv(), 0.2)
                except asyncio.TimeoutError:
                    continue
                reader = Reader(data)
                reader.int(), reader.int()
                object_id = reader.string()
                if object_id == other_id:
                    got[i].append(read_stamp(data)[0])
                elif object_id == flood_id:
                    from_flooder[i] += 1

        await asyncio.gather(send(), receive())

    flooding = asyncio.ensure_future(run_flood())
    await asyncio.gather(honest_client(0), honest_client(1))
    stop.set()
    await flooding
    expected = list(range(int(seconds * rate)))
    print("   the flooder sent %d updates; the honest ones got %d and %d of them" % (
        flooded, from_flooder[0], from_flooder[1]), flush=True)
    check(flooded > 5000, "the flooder really flooded")
    check(got[0] == expected and got[1] == expected,
          "the honest roommates get every one of each other's updates, in order")
    counters = stats(http_port)["dropped"]
    check(counters["rateLimited"] > flooded // 2, "the flood is held to the sender's rate")
    check(max(from_flooder) < 1000, "the flooder's roommates get no more than its allowance")
    for c in [flooder] + honest:
        await c.ws.close()


async def order(ws_port, http_port):
    members = [await Client(ws_port).open() for _ in range(8)]
    for c in members:
        await c.join()
    check(len({c.room for c in members}) == 1, "the eight share one room")
    first = []
    for c in members:
        await c.add(0, 0)
        first.append((await c.read_add())[4])
        for other in members:
            if other is not c:
                await other.read_add()
    owner_of = {object_id: i for i, object_id in enumerate(first)}
    bursts, per_burst = 6, 40
    # Sizes on both sides of where the server stops copying a payload into its batch.
    sizes = [0, 20, 400, 600, 3000]

    second = [None] * 8
    adds_seen = [dict() for _ in members]  # receiver -> {owner: object id}
    states = [dict() for _ in members]     # receiver -> {object id: [sequences]}
    early = []

    async def receive(r):
        me = members[r]
        deadline = time.monotonic() + 8.0
        while time.monotonic() < deadline:
            try:
                data = await asyncio.wait_for(me.ws.recv(), 0.5)
            except asyncio.TimeoutError:
                if done.is_set() and len(adds_seen[r]) == 8:
                    break
                continue
            reader = Reader(data)
            kind, code = reader.int(), reader.int()
            if code == ADD_OBJECT:
                owner, _, _, object_id = reader.string(), reader.int(), reader.int(), reader.string()
                owner_index = [c.sid for c in members].index(owner)
                adds_seen[r][owner_index] = object_id
                if owner_index == r:
                    second[r] = object_id
                continue
            if code != UPDATE_OBJECT:
                continue
            object_id = reader.string()
            if object_id not in owner_of and object_id not in adds_seen[r].values():
                early.append(object_id)
            states[r].setdefault(object_id, []).append(read_stamp(data)[0])

    done = asyncio.Event()
    receivers = [asyncio.ensure_future(receive(r)) for r in range(8)]

    async def wait_second(i):
        while second[i] is None:
            await asyncio.sleep(0.01)

    async def send_all(i):
        me = members[i]
        sequence = 0
        for burst in range(bursts):
            if burst == bursts // 2:
                await me.add(1, 1)
                await wait_second(i)
            object_ids = [first[i]] + ([] if burst < bursts // 2 else [second[i]])
            for _ in range(per_burst):
                for object_id in object_ids:
                    await me.ws.send(stamped_update(object_id, sequence,
                                                    sizes[sequence % len(sizes)]))
                sequence += 1
            await asyncio.sleep(0.05)
        return sequence

    totals = await asyncio.gather(*[send_all(i) for i in range(8)])
    done.set()
    await asyncio.gather(*receivers)
    check(not early, "no update of an object arrives before its add")
    check(all(len(adds_seen[r]) == 8 for r in range(8)), "every add reaches every member")
    received = 0
    for r in range(8):
        for i in range(8):
            if i == r:
                continue
            for object_id, last in ((first[i], totals[i] - 1), (adds_seen[r][i], totals[i] - 1)):
                got = states[r].get(object_id, [])
                received += len(got)
                if got != sorted(set(got)):
                    raise Fail("member %d got member %d's states out of order: %r" % (r, i, got))
                if not got or got[-1] != last:
                    raise Fail("member %d lacks member %d's newest state (%r)" % (r, i, got[-3:]))
    print("   %d states relayed" % received, flush=True)
    check(True, "every member gets each roommate's states in order, the newest last")
    for c in members:
        await c.ws.close()


async def window(ws_port, http_port):
    """Run with a long send window: what roommates send within it reaches each member in one
    write, the newest state of each object last, and nothing waits much past the window."""
    members = [await Client(ws_port).open() for _ in range(8)]
    for c in members:
        await c.join()
    check(len({c.room for c in members}) == 1, "the eight share one room")
    ids = []
    for c in members:
        await c.add(0, 0)
        ids.append((await c.read_add())[4])
        for other in members:
            if other is not c:
                await other.read_add()
    await asyncio.sleep(0.5)  # every window of the set-up has closed
    before = stats(http_port)
    rounds = 3
    started = time.monotonic()
    for sequence in range(rounds):
        for i, c in enumerate(members):
            await c.ws.send(stamped_update(ids[i], sequence))
    got = [dict() for _ in members]
    latest = 0.0
    for r, c in enumerate(members):
        # A newer state of an object replaces the one still waiting: the newest always comes.
        while any(got[r].get(ids[i], [None])[-1] != rounds - 1 for i in range(8) if i != r):
            reader = Reader(await c.recv())
            reader.int(), reader.int()
            object_id = reader.string()
            sequence, = struct.unpack_from("<i", reader.data, reader.at)
            got[r].setdefault(object_id, []).append(sequence)
        latest = max(latest, time.monotonic() - started)
    quiet = [await c.quiet(0.4) for c in members]
    check(all(quiet), "nothing more comes")
    after = stats(http_port)
    sent = after["sent"] - before["sent"]
    writes = after["writes"] - before["writes"]
    superseded = after["dropped"]["superseded"] - before["dropped"]["superseded"]
    print("   %d messages in %d writes (%d superseded), the last %.0f ms after the first send" % (
        sent, writes, superseded, latest * 1000), flush=True)
    check(sent + superseded == len(members) * (len(members) - 1) * rounds,
          "every update reaches every roommate or gives way to a newer one")
    check(all(got[r][ids[i]] == sorted(set(got[r][ids[i]]))
              for r in range(8) for i in range(8) if i != r),
          "each roommate's states arrive in order")
    check(writes <= 2 * len(members), "a window's messages to a member leave in one write")
    check(latest < 3.0, "nothing waits long past the window")
    for c in members:
        await c.ws.close()


def raw_request(ws_port, request, source="127.0.0.1", extra=b""):
    """Sends `request` (and `extra` right behind it) on a plain socket: the status, the head,
    what came after the head, and the socket, still open."""
    s = socket.create_connection(("127.0.0.1", ws_port), TIMEOUT, source_address=(source, 0))
    s.sendall(request + extra)
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/1.1 ") else None
    return status, head.decode("latin-1"), rest, s


def upgrade(key=None, method="GET", headers=""):
    key = key if key is not None else base64.b64encode(os.urandom(16)).decode()
    return ("%s /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
            "Sec-WebSocket-Version: 13\r\n%s\r\n" % (method, key, headers)).encode()


def masked_frame(payload):
    mask = os.urandom(4)
    body = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([0x82, 0x80 | len(payload)]) + mask + body


def read_frames(s, data, count):
    """The payloads of the next `count` server frames (small, unmasked, binary)."""
    frames = []
    while len(frames) < count:
        while len(data) >= 2 and len(data) >= 2 + (data[1] & 0x7F):
            n = data[1] & 0x7F
            frames.append(data[2:2 + n])
            data = data[2 + n:]
            if len(frames) == count:
                return frames
        chunk = s.recv(65536)
        if not chunk:
            raise Fail("the server closed after %d frames" % len(frames))
        data += chunk
    return frames


def read_raw_frames(s, seconds):
    """(first byte, payload) of every server frame until the server ends the stream or
    `seconds` pass, and when each came (seconds from the call)."""
    start = time.monotonic()
    s.settimeout(0.1)
    data, frames, ended = b"", [], None
    while time.monotonic() - start < seconds:
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            continue
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            ended = time.monotonic() - start
            break
        data += chunk
        while len(data) >= 2 and len(data) >= 2 + (data[1] & 0x7F):
            n = data[1] & 0x7F
            frames.append((data[0], data[2:2 + n], time.monotonic() - start))
            data = data[2 + n:]
    return frames, ended


async def idle(ws_port, http_port):
    # The library answers the server's pings by itself; this client says nothing else.
    answering = await Client(ws_port).open()
    status, _, rest, raw = raw_request(ws_port, upgrade())
    check(status == 101, "the silent client is upgraded")
    frames, ended = await asyncio.get_running_loop().run_in_executor(
        None, read_raw_frames, raw, 4.0)
    raw.close()
    pings = [f for f in frames if f[0] == 0x89]
    print("   the silent client got %d pings (at %s s) and the end at %s s" % (
        len(pings), ["%.2f" % f[2] for f in pings], ended), flush=True)
    check(len(pings) == 1 and 0.4 <= pings[0][2] <= 0.9,
          "the silent client is pinged once, at about half the idle timeout")
    check(ended is not None and 0.9 <= ended <= 2.0,
          "and closed at about the whole of it")
    check(answering.ws.open, "the client that answers pings is still connected after 4 s")
    room = await answering.join()
    check(bool(room), "and still served")
    await answering.ws.close()


async def http_checks(ws_port, http_port):
    cases = [
        ("a header over the limit", upgrade(headers="X-Pad: %s\r\n" % ("x" * 9000)), 431),
        ("a body", upgrade(headers="Content-Length: 5\r\n") + b"hello", 413),
        ("a POST", upgrade(method="POST"), 405),
        ("a key of three letters", upgrade(key="abc"), 400),
        ("a key that is not base64", upgrade(key="!!!!!!!!!!!!!!!!!!!!!!=="), 400),
        ("a proper upgrade", upgrade(), 101),
    ]
    for what, request, status in cases:
        got, head, _, s = raw_request(ws_port, request)
        s.close()
        check(got == status, "the upgrade with %s is answered %d (got %r)" % (what, status, got))
        if status == 405:
            check("\r\nAllow: GET" in head, "the 405 says what is allowed")
    for what, request, status in [
            ("a header over the limit", b"GET /rooms HTTP/1.1\r\nHost: x\r\nX-Pad: " +
             b"x" * 9000 + b"\r\n\r\n", 431),
            ("a body", b"POST /rooms HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 413),
            ("a DELETE", b"DELETE /rooms HTTP/1.1\r\nHost: x\r\n\r\n", 405)]:
        got, _, _, s = raw_request(http_port, request)
        s.close()
        check(got == status, "the room list answers %s with %d (got %r)" % (what, status, got))

    # The join goes out in the same packet as the upgrade request.
    join = masked_frame(struct.pack("<ii", ENQUEUED, JOIN_RANDOM_ROOM))
    got, _, rest, s = raw_request(ws_port, upgrade(), extra=join)
    check(got == 101, "the upgrade with a message right behind it is taken")
    s.settimeout(TIMEOUT)
    try:
        connected, joined = read_frames(s, rest, 2)
    except socket.timeout:
        raise Fail("the join sent right behind the upgrade request was lost")
    s.close()
    check(Reader(connected).int() == ENQUEUED and Reader(joined).data[4:8] ==
          struct.pack("<i", JOIN_RANDOM_ROOM), "the join sent right behind the upgrade is answered")


async def expect_refusal(url_client, status, what):
    try:
        await url_client.open()
    except websockets.InvalidStatusCode as error:
        check(error.status_code == status, "%s is turned away with %d" % (what, status))
        return
    raise Fail("%s was taken" % what)


async def limits(ws_port, http_port):
    # The cap per address: 3 from 127.0.0.1, then one more from elsewhere fills the server.
    here = [await Client(ws_port).open() for _ in range(3)]
    for c in here:
        await c.join()
    await expect_refusal(Client(ws_port), 429, "a fourth client from one address")
    there = await Client(ws_port, source="127.0.0.2").open()
    await there.join()
    await expect_refusal(Client(ws_port, source="127.0.0.3"), 503, "a client past --max-clients")
    for c in here + [there]:
        await c.ws.close()
    await asyncio.sleep(0.3)

    # Sockets that never finish their handshake hold places too, until their deadline.
    silent = [socket.create_connection(("127.0.0.1", ws_port), TIMEOUT,
                                       source_address=("127.0.0.%d" % (10 + i), 0))
              for i in range(4)]
    await asyncio.sleep(0.2)
    started = time.monotonic()
    await expect_refusal(Client(ws_port, source="127.0.0.20"), 503,
                         "a client while four silent sockets hold every place")
    check(time.monotonic() - started < 1.0, "the refusal comes at once")
    await asyncio.sleep(2.0)  # past --handshake-timeout 1.5
    for s in silent:
        check(s.recv(1) == b"", "a silent socket is closed at its handshake deadline")
        s.close()
    late = await Client(ws_port, source="127.0.0.20").open()
    check(True, "once they are gone a client is taken")

    # The join deadline: one client joins, one never does.
    await late.join()
    idle = await Client(ws_port, source="127.0.0.21").open()
    await asyncio.sleep(1.8)  # past --join-timeout 1
    try:
        await asyncio.wait_for(idle.ws.recv(), TIMEOUT)
        raise Fail("the idle client got a message instead of a close")
    except websockets.ConnectionClosed:
        pass
    check(idle.ws.close_code == 1008, "a client that never joins is closed (1008) at the deadline")
    await late.ws.send(struct.pack("<i", PING))
    check(await late.recv() == struct.pack("<i", PONG), "the client that joined stays")
    check(stats(http_port)["joinDeadlines"] == 1, "the deadline is counted")
    await late.ws.close()


async def churn(ws_port, http_port, count):
    for i in range(count):
        try:
            c = await asyncio.wait_for(Client(ws_port).open(), TIMEOUT)
        except asyncio.TimeoutError:
            raise Fail("connection %d was not served within %.0f s" % (i + 1, TIMEOUT))
        await c.ws.close()
    check(True, "%d connections one after another, each served at once" % count)
    owner, reader, object_id = await pair(ws_port)
    await owner.ws.send(owner.update(object_id, 1.0))
    check(await reader.recv() == owner.update(object_id, 1.0), "and a room still relays")
    await owner.ws.close()
    await reader.ws.close()


async def bigmessage(ws_port, http_port, count):
    clients = [await Client(ws_port).open() for _ in range(count)]
    big = struct.pack("<ii", MESSAGE, 77) + bytes(60 * 1024)  # unknown code: read, dropped
    for c in clients:
        await c.ws.send(big)
        await c.ws.send(struct.pack("<i", PING))
        if await c.recv() != struct.pack("<i", PONG):
            raise Fail("no PONG after the large message")
    held = stats(http_port)["readBufferBytes"]
    print("   %d idle clients hold %d bytes of read buffers" % (count, held), flush=True)
    check(held <= count * 4096, "after a large message each idle client keeps a small buffer")
    for c in clients:
        await c.ws.close()


def main():
    mode, ws_port, http_port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    modes = {"protocol": protocol, "capacity": capacity, "hostile": hostile, "refused": refused,
             "slowreader": slowreader, "named": named, "paused": paused, "flood": flood,
             "http": http_checks, "limits": limits, "order": order, "window": window,
             "idle": idle}
    counted = {"churn": churn, "bigmessage": bigmessage}
    try:
        if mode in counted:
            asyncio.run(counted[mode](ws_port, http_port, count or 300))
        else:
            asyncio.run(modes[mode](ws_port, http_port))
    except Fail as failure:
        print("FAIL:", failure, flush=True)
        sys.exit(1)
    except Exception as error:  # a crash of the peer, or the server hanging up unexpectedly
        print("FAIL: %s: %s" % (type(error).__name__, error), flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
