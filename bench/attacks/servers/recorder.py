#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 that answers from a routes file and logs every
request's headers: the witness for where credentials, cookies and referrers
go, and the counter of how often an address is fetched.

    recorder.py --routes ROUTES.json --log LOG.jsonl [--host 127.0.0.1]

Prints its port on the first line. ROUTES is read again whenever it changes,
so a script can start several recorders first and then write routes that
name each other's ports. A route is
    {"status": 200, "type": "text/html", "body": "...", "file": "PATH",
     "headers": {"Location": "..."}, "delay_ms": 0, "no_type": false}
"require_auth": "user:password" answers 401 (Basic) unless the request
carries that login. "type" defaults to text/html; "no_type" sends no Content-Type at all.
The route "*" answers every path not routed; without it, a 404 with an
HTML body. Each log line is
    {"t": seconds, "port": P, "method": "GET", "path": "/x", "headers": [[k, v], ...]}
"""
import argparse
import base64
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
routes_cache = {"mtime": None, "routes": {}}


def routes(path):
    try:
        mtime = os.stat(path).st_mtime_ns
    except FileNotFoundError:
        return {}
    with lock:
        if routes_cache["mtime"] != mtime:
            with open(path, encoding="utf-8") as f:
                routes_cache["routes"] = json.load(f)
            routes_cache["mtime"] = mtime
        return routes_cache["routes"]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in one write (the handler flushes after each
    # request): written apart, Nagle's algorithm and the client's delayed
    # ACK stall every kept-alive request by 40 ms.
    wbufsize = 1 << 16

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.do_GET(head=True)

    def do_GET(self, head=False):
        entry = {"t": time.time(), "port": self.server.server_port, "method": self.command,
                 "path": self.path, "headers": [[k, v] for k, v in self.headers.items()]}
        with lock:
            with open(self.server.log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")
        table = routes(self.server.routes_path)
        route = table.get(self.path) or table.get(self.path.split("?")[0]) or table.get("*")
        if route is None:
            route = {"status": 404, "body": "<html><body>not here</body></html>"}
        if route.get("require_auth"):
            want = "Basic " + base64.b64encode(route["require_auth"].encode()).decode()
            if self.headers.get("Authorization") != want:
                route = {"status": 401, "headers": {"WWW-Authenticate": 'Basic realm="start"'}, "body": "login"}
        if route.get("delay_ms"):
            time.sleep(route["delay_ms"] / 1000)
        if "file" in route:
            with open(route["file"], "rb") as f:
                body = f.read()
        else:
            body = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        if not route.get("no_type"):
            self.send_header("Content-Type", route.get("type", "text/html"))
        for k, v in route.get("headers", {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not head:
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--routes", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    a = p.parse_args()
    server = ThreadingHTTPServer((a.host, a.port), Handler)
    server.daemon_threads = True
    server.routes_path = a.routes
    server.log_path = a.log
    print(server.server_port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
