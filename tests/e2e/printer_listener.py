#!/usr/bin/env python3
"""A stand-in for a network printer's ports, on loopback only: accepts TCP connections on
127.0.0.1 at each port given and closes them again, so that the installer's reachability check
finds a printer that answers. Prints "listening" once every port is bound, then runs until killed.

    printer_listener.py PORT...
"""
import selectors
import socket
import sys


def main(ports):
    chooser = selectors.DefaultSelector()
    for port in ports:
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            server.bind(("127.0.0.1", port))
        except OSError as error:
            # Something else answers there already, which serves as well.
            print(f"printer_listener: port {port}: {error}", file=sys.stderr)
            server.close()
            continue
        server.listen(16)
        chooser.register(server, selectors.EVENT_READ)
    print("listening", flush=True)
    while True:
        for key, _ in chooser.select():
            connection, _ = key.fileobj.accept()
            connection.close()


if __name__ == "__main__":
    main([int(port) for port in sys.argv[1:]])
