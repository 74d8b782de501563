#!/usr/bin/env python3
"""A receiver of the window's line protocol: BEGIN, one offset a line for each
chunk of at most 32768 bytes, END. Writes the file it was served.

    receive.py PORT OUTPUT [--pause-after BYTES --pause SECONDS]

Prints "paused" when its pause begins.
"""
import argparse
import socket
import sys
import time

CHUNK = 32768


def read_line(connection):
    line = b""
    while not line.endswith(b"\r\n"):
        byte = connection.recv(1)
        if not byte or len(line) > 4096:
            raise SystemExit("receive.py: the header line did not end")
        line += byte
    return line[:-2]


def read_exactly(connection, count):
    data = bytearray()
    while len(data) < count:
        part = connection.recv(count - len(data))
        if not part:
            raise SystemExit("receive.py: the connection ended within a chunk")
        data += part
    return bytes(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("output")
    parser.add_argument("--pause-after", type=int, default=-1)
    parser.add_argument("--pause", type=float, default=0.0)
    args = parser.parse_args()

    with socket.create_connection(("127.0.0.1", args.port), timeout=30) as connection:
        connection.sendall(b"BEGIN\r\n")
        size_text, _, name = read_line(connection).partition(b"|")
        size = int(size_text)
        with open(args.output, "wb") as output:
            for offset in range(0, size, CHUNK):
                if args.pause_after >= 0 and offset >= args.pause_after:
                    print("paused", flush=True)
                    time.sleep(args.pause)
                    args.pause_after = -1
                connection.sendall(b"%d\r\n" % offset)
                output.write(read_exactly(connection, min(CHUNK, size - offset)))
        connection.sendall(b"END\r\n")
    print(f"received {size} bytes of {name!r}", file=sys.stderr)


if __name__ == "__main__":
    main()
