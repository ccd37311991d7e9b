#!/usr/bin/env python3
"""A plain telnet game server for one flood, for terminal MUD clients.

    flood_telnet_server.py FLOOD_FILE PORT_FILE ANSWER [--wait-ms N]

Listens on 127.0.0.1 (a free port, written to PORT_FILE), takes one
connection, waits N ms (default 1500) so the client has settled, sends the
file (whose last line is the end marker the client answers), and waits for
ANSWER to come back. Prints the milliseconds from the first byte sent to the
answer, then closes. Whatever else the client sends (telnet negotiation) is
ignored.
"""
import argparse
import socket
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("flood_file")
    parser.add_argument("port_file")
    parser.add_argument("answer")
    parser.add_argument("--wait-ms", type=int, default=1500)
    parser.add_argument("--timeout-s", type=int, default=600)
    options = parser.parse_args()

    with open(options.flood_file, "rb") as f:
        flood = f.read()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(options.port_file, "w") as f:
        f.write("%d\n" % listener.getsockname()[1])
    listener.settimeout(options.timeout_s)
    connection, _ = listener.accept()
    time.sleep(options.wait_ms / 1000.0)

    answer = options.answer.encode("ascii")
    answered = threading.Event()

    def read_answers():
        seen = b""
        connection.settimeout(options.timeout_s)
        try:
            while not answered.is_set():
                data = connection.recv(65536)
                if not data:
                    return
                seen = (seen + data)[-4 * len(answer):]
                if answer in seen:
                    answered.set()
        except OSError:
            return

    reader = threading.Thread(target=read_answers, daemon=True)
    started = time.monotonic()
    reader.start()
    connection.sendall(flood)
    if not answered.wait(options.timeout_s):
        print("no answer", file=sys.stderr)
        return 1
    print("%d" % round((time.monotonic() - started) * 1000))
    connection.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
