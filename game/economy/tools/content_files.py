"""Writes generated files under the project's content folder: JSON as the
game's other content is written (one-space indent, a closing newline) and
8-bit RGBA PNG pictures. Shared by the content generators."""
import json
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content"))


def _open(path, mode):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    return open(full, mode)


def write_json(path, data, ensure_ascii=True):
    with _open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=ensure_ascii)
        f.write("\n")


def write_png(path, w, h, rgba):
    """`rgba`: w * h pixels of four bytes, row by row from the top."""
    stride = w * 4
    raw = b"".join(b"\x00" + bytes(rgba[y * stride:(y + 1) * stride]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with _open(path, "wb") as f:
        f.write(png)
