#!/usr/bin/env python3
"""A WebSocket peer for the client tests, written against the outside `websockets` library
and raw sockets rather than our own server code.

Usage: websocket_peer.py MODE [LIFETIME_SECONDS [CERT_PEM KEY_PEM | RECORD_FILE]]

Listens on 127.0.0.1 with a port chosen by the OS, prints "PORT <n>" on stdout, and exits by
itself after LIFETIME_SECONDS (default 30). Modes:
  stall          opens WebSocket connections (websockets library) and never reads a message,
                 so the client's writes back up behind a full TCP window
  path           sends each connection's request path back as one text message (websockets)
  tls-echo       sends every message back as it came, over TLS with CERT_PEM and KEY_PEM
                 (websockets)
  silent         completes the opening handshake by hand, then neither reads nor writes: pings
                 go unanswered
  close-stalled  completes the handshake by hand, reads nothing, and after one second sends a
                 close frame while the client's writes are stuck
  record         appends one line per event to the file RECORD_FILE (the third argument):
                 "<path> TEXT <text>" or "<path> BINARY <hex>" per message, then
                 "<path> CLOSE <code>" when the connection ends, <path> being the request
                 path with its query, so a test can tell its own client from a stray one
                 (websockets)
  frames         completes the handshake by hand, then sends the bytes written in hex in the
                 file named by the third argument, in small pieces (each frame's header cut apart, about 20 ms
                 between pieces), while it writes down what the client sends to the file
                 RECORD_FILE (the fourth argument): "PONG <hex>", "BINARY <hex>",
                 "TEXT <hex>" and "CLOSE <code>" lines; a close from the client is answered
                 and ends the connection
Exit code 3: the websockets module is missing.
"""
import base64
import hashlib
import socket
import struct
import sys
import threading
import time

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
SMALL_WINDOW = 64 * 1024


def listening_socket():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    # A small, fixed receive window so a peer that stops reading backs the client up quickly.
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, SMALL_WINDOW)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    return sock


def announce(sock):
    print("PORT", sock.getsockname()[1], flush=True)


def handshake(conn):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            return False
        request += chunk
    key = ""
    for line in request.decode("latin-1").split("\r\n"):
        name, _, value = line.partition(":")
        if name.strip().lower() == "sec-websocket-key":
            key = value.strip()
    accept = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
    conn.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n").encode())
    return True


def read_exactly(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def record_client_frames(conn, record_path):
    """Reads the client's masked frames and writes each down; ends at its close."""
    names = {0x1: "TEXT", 0x2: "BINARY", 0x8: "CLOSE", 0x9: "PING", 0xA: "PONG"}
    try:
        while True:
            first, second = read_exactly(conn, 2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack("!H", read_exactly(conn, 2))[0]
            elif length == 127:
                length = struct.unpack("!Q", read_exactly(conn, 8))[0]
            key = read_exactly(conn, 4) if second & 0x80 else b"\0\0\0\0"
            payload = bytes(b ^ key[i % 4] for i, b in enumerate(read_exactly(conn, length)))
            opcode = first & 0x0F
            with open(record_path, "a", encoding="utf-8") as out:
                if opcode == 0x8:
                    code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else 1005
                    out.write("CLOSE %d\n" % code)
                else:
                    out.write("%s %s\n" % (names.get(opcode, "OP%d" % opcode), payload.hex()))
            if opcode == 0x8:
                try:
                    conn.sendall(bytes([0x88, len(payload)]) + payload)
                finally:
                    conn.close()
                return
    except (EOFError, OSError):
        return


def frame_starts(data):
    """Offsets of the frames in `data`, as far as their headers can be read."""
    starts = []
    at = 0
    while at + 2 <= len(data):
        starts.append(at)
        length = data[at + 1] & 0x7F
        header = 2
        if length == 126:
            header = 4
            length = struct.unpack("!H", data[at + 2:at + 4])[0]
        elif length == 127:
            header = 10
            length = struct.unpack("!Q", data[at + 2:at + 10])[0]
        if data[at + 1] & 0x80:
            header += 4
        at += header + length
    return starts


def send_in_pieces(conn, data):
    cuts = set()
    for start in frame_starts(data):
        cuts.update((start + 1, start + 2, start + 3, start + 5))
    cuts.update(range(0, len(data), max(1, len(data) // 60)))
    cuts = sorted(c for c in cuts if 0 < c < len(data))
    previous = 0
    for cut in cuts + [len(data)]:
        conn.sendall(data[previous:cut])
        previous = cut
        time.sleep(0.02)


def raw_peer(mode, lifetime):
    sock = listening_socket()
    announce(sock)
    held = []

    def serve(conn):
        if not handshake(conn):
            return
        if mode == "frames":
            reader = threading.Thread(target=record_client_frames, args=(conn, sys.argv[4]),
                                      daemon=True)
            reader.start()
            try:
                with open(sys.argv[3], encoding="ascii") as source:
                    send_in_pieces(conn, bytes.fromhex(source.read().strip()))
            except OSError:
                pass
            return
        if mode == "close-stalled":
            time.sleep(1.0)
            payload = struct.pack("!H", 1000) + b"bye"
            conn.sendall(bytes([0x88, len(payload)]) + payload)

    sock.settimeout(0.2)
    deadline = time.monotonic() + lifetime
    while time.monotonic() < deadline:
        try:
            conn, _ = sock.accept()
        except socket.timeout:
            continue
        held.append(conn)  # kept open and unread until the end
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


def library_peer(mode, lifetime):
    try:
        import asyncio
        import websockets
    except ImportError:
        print("MISSING websockets", flush=True)
        sys.exit(3)

    async def stall(websocket, path=None):
        await asyncio.sleep(lifetime)

    async def send_path(websocket, path=None):
        await websocket.send(websocket.path)
        await asyncio.sleep(lifetime)

    async def echo(websocket, path=None):
        try:
            async for message in websocket:
                await websocket.send(message)
        except websockets.ConnectionClosed:
            pass

    async def record(websocket, path=None):
        def note(line):
            with open(sys.argv[3], "a", encoding="utf-8") as out:
                out.write(websocket.path + " " + line + "\n")
        try:
            async for message in websocket:
                if isinstance(message, str):
                    note("TEXT " + message)
                else:
                    note("BINARY " + message.hex())
        except websockets.ConnectionClosed:
            pass
        note("CLOSE " + str(websocket.close_code))

    async def main():
        sock = listening_socket()
        if mode == "record":
            async with websockets.serve(record, sock=sock, max_size=None):
                announce(sock)
                await asyncio.sleep(lifetime)
            return
        if mode == "tls-echo":
            import ssl
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(sys.argv[3], sys.argv[4])
            async with websockets.serve(echo, sock=sock, ssl=context, max_size=None):
                announce(sock)
                await asyncio.sleep(lifetime)
            return
        handler = stall if mode == "stall" else send_path
        async with websockets.serve(handler, sock=sock, max_queue=1, read_limit=4096,
                                    max_size=None, ping_interval=None):
            announce(sock)
            await asyncio.sleep(lifetime)

    asyncio.run(main())


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    lifetime = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
    if mode in ("silent", "close-stalled", "frames"):
        raw_peer(mode, lifetime)
    elif mode in ("stall", "path", "tls-echo", "record"):
        library_peer(mode, lifetime)
    else:
        print("unknown mode", mode, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
