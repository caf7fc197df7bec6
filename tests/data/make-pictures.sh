#!/usr/bin/env bash
# Makes the picture fixtures beside this script. They are committed: run it
# again only to change them. Needs avifenc and avifdec (Debian libavif-bin)
# and python3.
#
# Every picture is 40 x 20 pixels, red on its left half and blue on its right
# (the alpha one: transparent on its right), so a test can tell by two pixels
# whether the picture decoded and which way up it is shown.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'EOF'
import struct, sys, zlib

def png(path, rows, alpha):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

red, blue, clear = (255, 0, 0), (0, 0, 255), (0, 0, 0, 0)
png(sys.argv[1] + "/opaque.png", [[red] * 20 + [blue] * 20 for _ in range(20)], False)
png(sys.argv[1] + "/alpha.png", [[red + (255,)] * 20 + [clear] * 20 for _ in range(20)], True)
EOF

avifenc --lossless "$work/opaque.png" "$here/red-blue-40x20.avif" >/dev/null
avifenc --lossless "$work/alpha.png" "$here/red-clear-40x20.avif" >/dev/null
# Stored as 40 x 20 and turned a quarter anticlockwise by its irot box: shown
# 20 x 40, blue on top.
avifenc --lossless --irot 1 "$work/opaque.png" "$here/red-blue-40x20-irot1.avif" >/dev/null

# A JPEG stored as 40 x 20 whose Exif says "turn a quarter clockwise"
# (orientation 6): shown 20 x 40, red on top.
avifdec --quality 95 "$here/red-blue-40x20.avif" "$work/plain.jpg" >/dev/null
python3 - "$work/plain.jpg" "$here/exif-orientation6-40x20.jpg" <<'EOF'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
assert jpeg[:2] == b"\xff\xd8"
# A big-endian TIFF header and one IFD holding Orientation (0x0112) = 6.
tiff = b"MM\0\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack(">I", 0)
exif = b"Exif\0\0" + tiff
app1 = b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif
open(sys.argv[2], "wb").write(jpeg[:2] + app1 + jpeg[2:])
EOF
