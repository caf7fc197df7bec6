#!/usr/bin/env python3
"""A crawler trap on 127.0.0.1: every page offers LINKS new pages and LINKS
new pictures, none ever seen before, so a crawl never runs out of work.
One picture in fifty is a tiny JPEG, the others answer 404.

    trap.py --jpeg FILE [--links 5000] [--host 127.0.0.1]

Prints its port on the first line, then every 5 s a line "pages N pictures M"
(requests served so far).
"""
import argparse
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

counts = {"pages": 0, "pictures": 0}
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in one write (the handler flushes after each
    # request): written apart, Nagle's algorithm and the client's delayed
    # ACK stall every kept-alive request by 40 ms.
    wbufsize = 1 << 16

    def log_message(self, *args):
        pass

    def answer(self, status, ctype, body):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        path = self.path.split("?")[0]
        if path.startswith("/i/"):
            with lock:
                counts["pictures"] += 1
            # One in fifty is a picture: enough to keep the saving going, few
            # enough that the folder (and removing it afterwards) stays small.
            if path.endswith("00.jpg") or path.endswith("50.jpg"):
                self.answer(200, "image/jpeg", self.server.jpeg)
            else:
                self.answer(404, "text/html", b"<html><body>gone</body></html>")
            return
        with lock:
            counts["pages"] += 1
        # Each page's name is its path, so every link below is new.
        stem = path.strip("/").replace("/", "_").replace(".html", "") or "root"
        n = self.server.links
        parts = [f"<html><head><title>Trap {stem[:40]}</title></head><body>\n"]
        for k in range(n):
            parts.append(f'<a href="/p/{stem}-{k}.html">p</a><img src="/i/{stem}-{k}.jpg">\n')
        parts.append("</body></html>\n")
        self.answer(200, "text/html", "".join(parts).encode())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--jpeg", required=True)
    p.add_argument("--links", type=int, default=5000)
    p.add_argument("--host", default="127.0.0.1")
    a = p.parse_args()
    server = ThreadingHTTPServer((a.host, 0), Handler)
    server.daemon_threads = True
    server.links = a.links
    server.jpeg = open(a.jpeg, "rb").read()
    print(server.server_port, flush=True)

    def report():
        while True:
            time.sleep(5)
            with lock:
                print(f"pages {counts['pages']} pictures {counts['pictures']}", flush=True)

    threading.Thread(target=report, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
