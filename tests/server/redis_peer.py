#!/usr/bin/env python3
"""Room clients spread over several corvantel-rooms processes that share one Redis, written
against the outside `websockets` library (the client pieces come from rooms_peer.py).

Usage: redis_peer.py MODE DIR WS_PORT,HTTP_PORT [WS_PORT,HTTP_PORT ...]

A mode that needs something done to a process or to Redis prints "PAUSE what" and waits
until the test has done it and created the file DIR/what. Prints one "ok ..." line per check
and exits 0, or prints "FAIL: why" and exits 1; exit code 3: websockets is missing. Modes:
  shared    clients on two processes in one room: adds, updates byte for byte, a latecomer,
            removals, and the same room list from both
  capacity  joins on two processes at once fill rooms of eight, no more
  sigkill   a process dies (PAUSE kill-0): its client's object leaves its roommates on the
            other process, its seat frees, and the list forgets it
  restart   Redis stops (PAUSE stop-redis): each process goes on serving its own clients;
            Redis comes back (PAUSE start-redis): the processes register again and relay
  named     a join by name on one process lands in the room of that name that the other
            process opened, not the first with a place; a full room and an unknown one refuse
  burst     a burst of updates relayed to a roommate whose connection had been idle longer
            than the servers' --write-stall: it gets the newest and stays connected
"""
import asyncio
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import websockets  # noqa: F401  (rooms_peer needs it too)
except ImportError:
    print("MISSING websockets", flush=True)
    sys.exit(3)
from rooms_peer import (ADD_OBJECT, ENQUEUED, REMOVE_OBJECT, Client, Fail, check, rooms)

DIR = None


async def pause(what):
    print("PAUSE", what, flush=True)
    marker = os.path.join(DIR, what)
    deadline = time.monotonic() + 60
    while not os.path.exists(marker):
        if time.monotonic() > deadline:
            raise Fail("the test never did " + what)
        await asyncio.sleep(0.05)


async def eventually(what, probe, seconds=10.0):
    """Polls `probe` until it is true; a check that fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            check(True, what)
            return value
        if time.monotonic() > deadline:
            raise Fail(what + " (last seen: %r)" % (value,))
        await asyncio.sleep(0.1)


def same_lists(servers):
    lists = [rooms(http) for _, http in servers]
    return lists[0] if all(listed == lists[0] for listed in lists) else None


async def register(client, template):
    await client.add(template, 0)
    echo = await client.read_add()
    check(echo[1] == client.sid and echo[2] == template, "the owner gets its object's echo")
    return echo[4]


async def expect_remove(client, object_id, seconds=5.0):
    kind, code, body = await asyncio.wait_for(client.expect(REMOVE_OBJECT), seconds)
    check(kind == ENQUEUED and body.string() == object_id,
          "the removal of %s reaches %s" % (object_id, client.sid))


async def expect_update(client, message):
    data = await client.recv()
    check(data == message, "an update reaches %s byte for byte" % client.sid)


async def shared(servers):
    (ws1, http1), (ws2, http2) = servers[0], servers[1]
    a = await Client(ws1).open()
    b = await Client(ws2).open()
    check(a.sid.split("-")[0] != b.sid.split("-")[0], "the two processes give ids of their own")
    room = await a.join()
    check(await b.join() == room, "clients of two processes join one room")

    await a.add(3, 0)
    echo, remote = await a.read_add(), await b.read_add()
    check(echo == remote, "the roommate on the other process gets the same ADD_OBJECT")
    a_obj = echo[4]
    await b.add(5, 0)
    echo, remote = await b.read_add(), await a.read_add()
    check(echo == remote, "and the other way round")
    b_obj = echo[4]

    for x in (1.5, 2.5, 3.5):
        await a.ws.send(a.update(a_obj, x))
        await expect_update(b, a.update(a_obj, x))
    await b.ws.send(b.update(b_obj, -7.25))
    await expect_update(a, b.update(b_obj, -7.25))
    check(await a.quiet(), "the sender does not get its own update back")
    await b.ws.send(b.update(a_obj, 9.0))
    check(await a.quiet(), "an update of another's object goes nowhere, here or there")

    c = await Client(ws2).open()
    check(await c.join() == room, "a latecomer on the second process joins the same room")
    seen = {(await c.read_add())[4] for _ in range(2)}
    check(seen == {a_obj, b_obj}, "the latecomer is told of the objects of both processes")

    listed = await eventually("both processes list the room the same, with three of eight",
                              lambda: same_lists(servers) == [
                                  {"name": room, "capacity": 8, "count": 3}])
    await a.ws.close()
    for other in (b, c):
        await expect_remove(other, a_obj)
    await eventually("both lists count the two left",
                     lambda: same_lists(servers) == [{"name": room, "capacity": 8, "count": 2}])
    await b.ws.close()
    await expect_remove(c, b_obj)
    await c.ws.close()
    await eventually("the empty room leaves both lists", lambda: same_lists(servers) == [])


async def capacity(servers):
    async def joined(i):
        client = await Client(servers[i % len(servers)][0]).open()
        return i % len(servers), client, await client.join()
    results = await asyncio.gather(*(joined(i) for i in range(20)))
    names = [name for _, _, name in results]
    counts = {name: names.count(name) for name in names}
    check(sorted(counts.values()) == [4, 8, 8], "20 joins at once over two processes fill 8, 8, 4")
    spread = [name for name in counts
              if len({p for p, _, n in results if n == name}) == len(servers)]
    check(spread, "rooms have members on both processes")
    def full_rooms():
        listed = same_lists(servers)
        return listed is not None and [(r["capacity"], r["count"]) for r in listed] == [
            (8, 8), (8, 8), (8, 4)]
    await eventually("both processes list 8/8, 8/8 and 4/8", full_rooms)
    for _, client, _ in results:
        await client.ws.close()
    await eventually("the rooms leave both lists", lambda: same_lists(servers) == [])


async def named(servers):
    (ws1, _), (ws2, _) = servers[0], servers[1]
    first = [await Client(ws1).open() for _ in range(9)]
    names = [await c.join() for c in first]
    check(len(set(names[:8])) == 1 and names[8] != names[0],
          "eight fill the first room on the first process, the ninth opens another")
    await first[0].ws.close()
    await eventually("the first room has a place again", lambda: same_lists(servers) is not None
                     and [r["count"] for r in same_lists(servers)] == [7, 1])
    chooser = await Client(ws2).open()
    check(await chooser.join_named(names[8]) == names[8],
          "a join by name on the other process lands in that room, not the first with a place")
    await eventually("both processes count the newcomer there", lambda: same_lists(servers)
                     is not None and [r["count"] for r in same_lists(servers)] == [7, 2])
    refill = await Client(ws1).open()
    check(await refill.join() == names[0], "the random join still takes the first with a place")
    refused = await Client(ws2).open()
    check(await refused.join_named(names[0]) is None, "a full room refuses the join by name")
    check(await refused.join_named("Sala 404") is None, "so does a room no process has")
    for c in first[1:] + [chooser, refill, refused]:
        await c.ws.close()
    await eventually("the rooms leave both lists", lambda: same_lists(servers) == [])


async def sigkill(servers):
    (ws1, http1), (ws2, http2) = servers[0], servers[1]
    doomed = await Client(ws1).open()
    survivor = await Client(ws2).open()
    room = await doomed.join()
    check(await survivor.join() == room, "both join one room")
    doomed_obj = await register(doomed, 1)
    check((await survivor.read_add())[4] == doomed_obj, "the survivor sees the doomed object")
    survivor_obj = await register(survivor, 2)
    await doomed.read_add()
    await eventually("the room counts two", lambda: rooms(http2) == [
        {"name": room, "capacity": 8, "count": 2}])

    await pause("kill-0")
    started = time.monotonic()
    await expect_remove(survivor, doomed_obj, seconds=10.0)
    check(time.monotonic() - started < 8.0, "within a few seconds of the kill (%.1f s)" %
          (time.monotonic() - started))
    await eventually("the dead process's seat is gone from the list",
                     lambda: rooms(http2) == [{"name": room, "capacity": 8, "count": 1}])
    late = await Client(ws2).open()
    check(await late.join() == room, "the freed seat is taken by the next joiner")
    kind, owner, template, position, object_id = await late.read_add()
    check(object_id == survivor_obj, "which sees the survivor's object")
    check(await late.quiet(0.5), "and nothing of the dead process")
    await late.ws.close()
    await survivor.ws.close()


async def restart(servers):
    (ws1, http1), (ws2, http2) = servers[0], servers[1]
    a = await Client(ws1).open()
    b = await Client(ws2).open()
    c = await Client(ws1).open()
    room = await a.join()
    check(await b.join() == room and await c.join() == room, "three clients, one room, two processes")
    a_obj = await register(a, 1)
    await b.read_add()
    await c.read_add()
    b_obj = await register(b, 2)
    await a.read_add()
    await c.read_add()

    await pause("stop-redis")
    await asyncio.sleep(1.5)  # the processes notice at their next heartbeat at the latest
    await a.ws.send(a.update(a_obj, 4.0))
    await expect_update(c, a.update(a_obj, 4.0))
    check(await b.quiet(0.5), "nothing crosses to the other process while Redis is away")
    lonely = await Client(ws1).open()
    lonely_room = await lonely.join()
    check(lonely_room != room, "a joiner meanwhile gets a room of its process alone")
    check({r["name"] for r in rooms(http1)} == {room, lonely_room},
          "the list shows what the process holds itself")

    await pause("start-redis")
    expected = [{"name": room, "capacity": 8, "count": 3},
                {"name": lonely_room, "capacity": 8, "count": 1}]
    await eventually("both processes registered again and list the same rooms",
                     lambda: same_lists(servers) == expected)
    await a.ws.send(a.update(a_obj, 5.0))
    await expect_update(b, a.update(a_obj, 5.0))
    await expect_update(c, a.update(a_obj, 5.0))
    await b.ws.send(b.update(b_obj, 6.0))
    await expect_update(a, b.update(b_obj, 6.0))
    late = await Client(ws2).open()
    check(await late.join() == room, "the first room with a free seat takes the next joiner")
    seen = {(await late.read_add())[4] for _ in range(2)}
    check(seen == {a_obj, b_obj}, "who sees the objects of both processes")
    for client in (a, b, c, lonely, late):
        await client.ws.close()
    await eventually("the rooms leave both lists", lambda: same_lists(servers) == [])


async def burst(servers):
    (ws1, http1), (ws2, http2) = servers[0], servers[1]
    a = await Client(ws1).open()
    b = await Client(ws2).open()
    room = await a.join()
    check(await b.join() == room, "both join one room")
    a_obj = await register(a, 1)
    await b.read_add()
    await asyncio.sleep(1.0)  # longer than the servers' --write-stall: b's last write is old
    # The relay hands the other process these in one frame, back to back.
    for i in range(1, 41):
        await a.ws.send(a.update(a_obj, float(i)))
    last = a.update(a_obj, 40.0)
    deadline = time.monotonic() + 5
    while await b.recv() != last:
        if time.monotonic() > deadline:
            raise Fail("the burst's last update never came")
    check(True, "the burst's newest update reaches the idle roommate")
    await b.ws.send(struct.pack("<i", 2))
    check(await b.recv() == struct.pack("<i", 3), "and its connection is still open")
    await a.ws.close()
    await b.ws.close()


def main():
    global DIR
    mode, DIR = sys.argv[1], sys.argv[2]
    servers = [tuple(int(p) for p in arg.split(",")) for arg in sys.argv[3:]]
    modes = {"shared": shared, "capacity": capacity, "named": named, "sigkill": sigkill,
             "restart": restart,
             "burst": burst}
    try:
        asyncio.run(modes[mode](servers))
    except Fail as failure:
        print("FAIL:", failure, flush=True)
        sys.exit(1)
    except Exception as error:  # a crash of the peer, or a server hanging up unexpectedly
        print("FAIL: %s: %s" % (type(error).__name__, error), flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
