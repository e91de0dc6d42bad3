#!/usr/bin/python3
"""Serves one folder over HTTP on 127.0.0.1 for the end-to-end tests.

Usage: serve_http.py <dir>

Binds a free port, prints it alone on the first line of standard output,
then serves until killed. Standard library only, loopback only.
"""

import functools
import http.server
import os
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # A line per request would only clutter the test's output.
    def log_message(self, format, *args):
        pass


class LoopbackServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, handler):
        super().__init__(("127.0.0.1", 0), handler)
        self.parent_pid = os.getppid()

    # Called between polls: a test that died without killing us must not
    # leave a server behind, so stop once we have been handed to another
    # parent.
    def service_actions(self):
        if os.getppid() != self.parent_pid:
            raise SystemExit(0)

    # A client that hangs up mid-transfer is no news.
    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    if len(sys.argv) != 2:
        print("usage: serve_http.py <dir>", file=sys.stderr)
        return 2
    handler = functools.partial(QuietHandler, directory=sys.argv[1])
    with LoopbackServer(handler) as server:
        print(server.server_address[1], flush=True)
        server.serve_forever(poll_interval=0.2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
