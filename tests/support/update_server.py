#!/usr/bin/env python3
"""A stand-in update server for the tests, on 127.0.0.1 only.

It binds the port given with --port (waiting up to a minute while another
run holds it), or an ephemeral one, and prints "PORT <n>" on its first line
of output.
For every request it reads the control file (JSON, written by the test) to
choose its answer, and appends one JSON line to the log file: the exact path
and query it received and the text of the state file at that moment. When a
client goes away while a "hang" or "drip" answer is still going, it logs a
"disconnected" event.

Control fields (all optional):
  mode          "answer" (default), "hang" (never answer), "drip" (headers,
                then one byte of body per drip_interval seconds, for ever)
  status        status code of the answer (default 200)
  content_type  (default "application/json")
  body          body text of the answer (default "")
  redirects     number of 302 hops before the answer (default 0); each hop
                is logged as a "hop" event
  location      a Location of the test's own for a single 302 in place of
                the answer (redirects is then ignored)
  gzip_padding  when given, the body followed by that many spaces is sent
                gzip-compressed, marked "Content-Encoding: gzip"
  drip_interval seconds between body bytes in drip mode (default 0.2)
  raw           the whole answer exactly as sent, status line and headers
                included (each character one byte, U+0000 to U+00FF), in
                place of the fields above; the connection then closes
  raw_padding   that many bytes of "x" sent after "raw" (default 0)
"""

import argparse
import gzip
import http.server
import json
import socketserver
import sys
import threading
import time
import urllib.parse

log_lock = threading.Lock()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--control", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    def write_log(entry):
        with log_lock:
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    def read_control():
        try:
            with open(args.control, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def read_state():
        try:
            with open(args.state, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return None

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *unused):
            pass

        def do_GET(self):
            control = read_control()
            path = self.path

            if path.startswith("/hop/"):
                write_log({"event": "hop", "path": path})
                remaining = int(urllib.parse.urlsplit(path).path.split("/")[2])
            else:
                write_log({"event": "request", "path": path, "state": read_state()})
                remaining = int(control.get("redirects", 0))

            if "location" in control and not path.startswith("/hop/"):
                self.send_response(302)
                self.send_header("Location", control["location"])
                self.send_header("Content-Length", "0")
                self.end_headers()
                return

            if remaining > 0:
                self.send_response(302)
                self.send_header("Location", "/hop/%d" % (remaining - 1))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return

            if "raw" in control:
                self.send_raw(control["raw"].encode("latin-1"), int(control.get("raw_padding", 0)))
                return

            mode = control.get("mode", "answer")

            if mode == "hang":
                self.wait_for_disconnect(path)
                return

            body = control.get("body", "").encode("utf-8")
            self.send_response(int(control.get("status", 200)))
            self.send_header("Content-Type", control.get("content_type", "application/json"))

            if mode == "drip":
                self.end_headers()
                self.drip(path, float(control.get("drip_interval", 0.2)))
                return

            if "gzip_padding" in control:
                body = gzip.compress(body + b" " * int(control["gzip_padding"]))
                self.send_header("Content-Encoding", "gzip")

            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def send_raw(self, head, padding):
            self.close_connection = True
            try:
                self.wfile.write(head)
                block = b"x" * 65536
                while padding > 0:
                    self.wfile.write(block[:padding])
                    padding -= len(block)
                self.wfile.flush()
            except OSError:
                pass

        def wait_for_disconnect(self, path):
            try:
                while self.rfile.read(1):
                    pass
            except OSError:
                pass
            write_log({"event": "disconnected", "path": path})

        def drip(self, path, interval):
            try:
                while True:
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(interval)
            except OSError:
                pass
            write_log({"event": "disconnected", "path": path})

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

    deadline = time.monotonic() + 60
    while True:
        try:
            server = Server(("127.0.0.1", args.port), Handler)
            break
        except OSError:
            if args.port == 0 or time.monotonic() > deadline:
                raise
            time.sleep(0.2)

    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
