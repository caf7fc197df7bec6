#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 that answers with malformed or monstrous
responses, written on raw sockets, and then keeps holding the connection
(it never closes first), so the client has to end each one itself.

    hostile.py [--host 127.0.0.1] [--tls-cert PEM --tls-key PEM]

Prints its port on the first line; with a certificate, the port of a second
listener speaking TLS (the same cases) on the second line. For every CASE:
    /start/CASE.html   an ordinary page linking /page/CASE.html and /pic/CASE.jpg
    /page/CASE.html    CASE answered as a page (text/html)
    /pic/CASE.jpg      CASE answered as a picture (image/jpeg)
Cases: see CASES below.
"""
import argparse
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import zlib

HOLD_SECONDS = 900

bomb_lock = threading.Lock()
bomb = {}


def gzip_bomb():
    # 1 GiB of zeros, about 1 MB compressed; made once, on first use.
    with bomb_lock:
        if "data" not in bomb:
            c = zlib.compressobj(9, zlib.DEFLATED, 31)
            zeros = bytes(1 << 20)
            parts = [c.compress(zeros) for _ in range(1024)]
            parts.append(c.flush())
            bomb["data"] = b"".join(parts)
        return bomb["data"]


def jpeg_start():
    return b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"


def filler(ctype, n):
    if ctype == "image/jpeg":
        return jpeg_start() + os.urandom(max(0, n - 20))
    return (b"<p>" + b"a" * 60 + b"</p>\n") * (n // 68 + 1)


def head(status="200 OK", ctype="text/html", extra=b""):
    return (f"HTTP/1.1 {status}\r\nContent-Type: {ctype}\r\n").encode() + extra


def case_bad_chunk(s, ctype):
    s.sendall(head(ctype=ctype) + b"Transfer-Encoding: chunked\r\n\r\nzz\r\n" + filler(ctype, 100) + b"\r\n")


def case_chunk_2p63(s, ctype):
    s.sendall(head(ctype=ctype) + b"Transfer-Encoding: chunked\r\n\r\n8000000000000000\r\n" + filler(ctype, 4096))


def case_chunk_ffff(s, ctype):
    s.sendall(head(ctype=ctype) + b"Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n" + filler(ctype, 4096))


def case_chunk_negative(s, ctype):
    s.sendall(head(ctype=ctype) + b"Transfer-Encoding: chunked\r\n\r\n-10\r\n" + filler(ctype, 100) + b"\r\n0\r\n\r\n")


def case_chunk_overlong_line(s, ctype):
    # A chunk-size line that never ends: 4 MB of hex digits, no CR LF.
    s.sendall(head(ctype=ctype) + b"Transfer-Encoding: chunked\r\n\r\n" + b"1" * (4 << 20))


def case_header_1mb(s, ctype):
    body = filler(ctype, 1000)
    s.sendall(head(ctype=ctype) + b"X-Big: " + b"a" * (1 << 20) + b"\r\n" +
              f"Content-Length: {len(body)}\r\n\r\n".encode() + body)


def case_headers_100k(s, ctype):
    body = filler(ctype, 1000)
    lines = b"".join(b"X-H%d: v\r\n" % i for i in range(100000))
    s.sendall(head(ctype=ctype) + lines + f"Content-Length: {len(body)}\r\n\r\n".encode() + body)


def case_endless(s, ctype):
    s.sendall(head(ctype=ctype) + b"\r\n")
    chunk = filler(ctype, 1 << 16)
    deadline = time.time() + HOLD_SECONDS
    while time.time() < deadline:
        s.sendall(chunk if ctype != "image/jpeg" else os.urandom(1 << 16))


def case_endless_chunked(s, ctype):
    s.sendall(head(ctype=ctype) + b"Transfer-Encoding: chunked\r\n\r\n")
    piece = filler(ctype, 1 << 16)
    frame = b"%x\r\n" % len(piece) + piece + b"\r\n"
    deadline = time.time() + HOLD_SECONDS
    while time.time() < deadline:
        s.sendall(frame)


def case_gzip_bomb(s, ctype):
    data = gzip_bomb()
    s.sendall(head(ctype=ctype) + f"Content-Encoding: gzip\r\nContent-Length: {len(data)}\r\n\r\n".encode() + data)


def case_gzip_bomb_chunked(s, ctype):
    data = gzip_bomb()
    s.sendall(head(ctype=ctype) + b"Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
              b"%x\r\n" % len(data) + data + b"\r\n0\r\n\r\n")


def case_length_2p63(s, ctype):
    s.sendall(head(ctype=ctype) + b"Content-Length: 9223372036854775807\r\n\r\n" + filler(ctype, 4096))


def case_length_negative(s, ctype):
    s.sendall(head(ctype=ctype) + b"Content-Length: -5\r\n\r\n" + filler(ctype, 100))


def case_length_twice(s, ctype):
    body = filler(ctype, 2000)
    s.sendall(head(ctype=ctype) + b"Content-Length: 10\r\nContent-Length: 2000000000\r\n\r\n" + body)


def case_status_huge(s, ctype):
    s.sendall(b"HTTP/1.1 99999999999999999999 OK\r\nContent-Type: " + ctype.encode() + b"\r\nContent-Length: 5\r\n\r\nhello")


def case_location_1mb(s, ctype):
    s.sendall(b"HTTP/1.1 302 Found\r\nLocation: /" + b"x" * (1 << 20) + b".jpg\r\nContent-Length: 0\r\n\r\n")


def case_no_header_end(s, ctype):
    # Header lines forever, never the empty line.
    s.sendall(head(ctype=ctype))
    deadline = time.time() + HOLD_SECONDS
    i = 0
    while time.time() < deadline:
        s.sendall(b"".join(b"X-More-%d: %s\r\n" % (i + k, b"b" * 100) for k in range(500)))
        i += 500


def case_drip(s, ctype):
    # One byte of the status line every 2 s: never silent, never done.
    line = head(ctype=ctype) + b"Content-Length: 100\r\n\r\n"
    deadline = time.time() + HOLD_SECONDS
    i = 0
    while time.time() < deadline:
        s.sendall(line[i % len(line):i % len(line) + 1] if i < len(line) else b"a")
        i += 1
        time.sleep(2)


CASES = {
    "bad-chunk": case_bad_chunk,
    "chunk-2p63": case_chunk_2p63,
    "chunk-ffff": case_chunk_ffff,
    "chunk-negative": case_chunk_negative,
    "chunk-overlong-line": case_chunk_overlong_line,
    "header-1mb": case_header_1mb,
    "headers-100k": case_headers_100k,
    "endless": case_endless,
    "endless-chunked": case_endless_chunked,
    "gzip-bomb": case_gzip_bomb,
    "gzip-bomb-chunked": case_gzip_bomb_chunked,
    "length-2p63": case_length_2p63,
    "length-negative": case_length_negative,
    "length-twice": case_length_twice,
    "status-huge": case_status_huge,
    "location-1mb": case_location_1mb,
    "no-header-end": case_no_header_end,
    "drip": case_drip,
}


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        s = self.request
        try:
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            while True:
                data = b""
                while b"\r\n\r\n" not in data:
                    got = s.recv(65536)
                    if not got:
                        return
                    data += got
                    if len(data) > 1 << 20:
                        return
                target = data.split(b" ", 2)[1].decode("latin-1")
                kind, _, rest = target.strip("/").partition("/")
                case = rest.rsplit(".", 1)[0]
                if kind == "start" and case in CASES:
                    body = (f"<html><head><title>Hostile {case}</title></head><body>"
                            f"<img src=\"/pic/{case}.jpg\"><a href=\"/page/{case}.html\">page</a>"
                            f"</body></html>").encode()
                    s.sendall(head() + f"Content-Length: {len(body)}\r\n\r\n".encode() + body)
                    continue  # kept alive: the next request may come on it
                if case not in CASES or kind not in ("page", "pic"):
                    s.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                    continue
                CASES[case](s, "image/jpeg" if kind == "pic" else "text/html")
                # Hold: the client must end it.
                s.settimeout(HOLD_SECONDS)
                while s.recv(65536):
                    pass
                return
        except (BrokenPipeError, ConnectionResetError, socket.timeout, ssl.SSLError, OSError):
            return


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    tls = None

    def get_request(self):
        sock, addr = self.socket.accept()
        if self.tls:
            # The handshake happens in the handler's thread, on first read.
            sock = self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, addr


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--list", action="store_true", help="print the case names and exit")
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    a = p.parse_args()
    if a.list:
        print("\n".join(CASES))
        return 0
    server = Server((a.host, 0), Handler)
    print(server.server_address[1], flush=True)
    if a.tls_cert:
        tls_server = Server((a.host, 0), Handler)
        tls_server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_server.tls.load_cert_chain(a.tls_cert, a.tls_key)
        print(tls_server.server_address[1], flush=True)
        threading.Thread(target=tls_server.serve_forever, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
