#!/usr/bin/python3
"""Serves one folder over HTTP on 127.0.0.1 slowly and with byte ranges, for
the end-to-end test that stops a download mid-way and continues it.

Usage: serve_ranges.py <dir> <bytes per second>

Binds a free port, prints it alone on the first line of standard output,
then serves until killed. A GET or HEAD of a file is answered whole (200)
or, with "Range: bytes=N-" or "bytes=N-M", in part (206 with
Content-Range); a range past the end gets 416. The body goes out in small
pieces at the given rate, so a client can be stopped while it reads.
Standard library only, loopback only.
"""

import http.server
import os
import re
import sys
import time
import urllib.parse

# The loopback server itself is serve_http.py's, beside this file (named
# explicitly: python3 -I leaves the script's folder off the path).
# No bytecode cache left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_http import LoopbackServer  # noqa: E402

PIECE = 8192
RANGE = re.compile(r"bytes=(\d+)-(\d*)$")


class RangeHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    folder = "."
    rate = 1 << 20

    def log_message(self, format, *args):
        pass

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        name = os.path.basename(urllib.parse.unquote(self.path.split("?", 1)[0]))
        path = os.path.join(self.folder, name)
        if not name or not os.path.isfile(path):
            self.send_error(404)
            return
        size = os.path.getsize(path)
        first, last, status = 0, size - 1, 200
        wanted = self.headers.get("Range")
        if wanted:
            match = RANGE.match(wanted.strip())
            if not match or int(match.group(1)) >= size:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            first = int(match.group(1))
            if match.group(2):
                last = min(int(match.group(2)), size - 1)
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", "video/mp4")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(last - first + 1))
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
        self.end_headers()
        if not send_body:
            return
        with open(path, "rb") as source:
            source.seek(first)
            left = last - first + 1
            while left > 0:
                piece = source.read(min(PIECE, left))
                self.wfile.write(piece)
                self.wfile.flush()
                left -= len(piece)
                time.sleep(len(piece) / self.rate)


def main():
    if len(sys.argv) != 3:
        print("usage: serve_ranges.py <dir> <bytes per second>", file=sys.stderr)
        return 2
    RangeHandler.folder = sys.argv[1]
    RangeHandler.rate = int(sys.argv[2])
    with LoopbackServer(RangeHandler) as server:
        print(server.server_address[1], flush=True)
        server.serve_forever(poll_interval=0.2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
