#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (fuzz/corpus/<target>/) from the
shipped content and a few hostile hand-made cases. Run from anywhere; files
found by fuzzing are added next to these by hand (see fuzz/README.md)."""
import hashlib
import json
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
CORPUS = ROOT / "fuzz" / "corpus"


def put(target, data):
    if isinstance(data, str):
        data = data.encode()
    d = CORPUS / target
    d.mkdir(parents=True, exist_ok=True)
    (d / ("seed-" + hashlib.sha1(data).hexdigest()[:16])).write_bytes(data)


def text(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b


def store(entries):
    """The storage module's plain serialized dictionary."""
    out = b"STV1" + struct.pack("<I", len(entries))
    for key, kind, value in sorted(entries):
        out += text(key)
        if kind == "text":
            out += b"\x04" + text(value)
        elif kind == "int":
            out += b"\x02" + struct.pack("<q", value)
        elif kind == "double":
            out += b"\x03" + struct.pack("<d", value)
        elif kind == "bool":
            out += b"\x01" + bytes([1 if value else 0])
    return out


deep = "[" * 5000 + "]" * 5000
catalogue = json.loads((CONTENT / "Configs/LevelConfig.json").read_text())["levelData"]
hostile_catalogues = [
    {"levelDataList": []},
    {"levelDataList": [{"levelIndex": 1, "levelName": "No_Such_Level", "bulletCount": 3, "prizeMoney": 1}]},
    {"levelDataList": [{"levelIndex": 1, "levelName": "Rooftop_Dawn", "bulletCount": 2 ** 40, "prizeMoney": 1}]},
    {"levelDataList": [{"levelIndex": 1, "levelName": "Rooftop_Dawn", "bulletCount": 0, "prizeMoney": -5}]},
    {"levelDataList": [{"levelIndex": 1, "levelName": "../Scenes/GameScene", "bulletCount": 3, "prizeMoney": 1}]},
]

# Scenes (0), templates (1) and levels (2).
for f in sorted((CONTENT / "Scenes").glob("*.json")):
    put("content_json", b"\x00" + f.read_bytes())
for folder in ("Characters", "Props", "Weapons", "Environments"):
    for f in sorted((CONTENT / folder).glob("*.json"))[:3]:
        put("content_json", b"\x01" + f.read_bytes())
for name in ("Rooftop_Dawn", "Street_Market"):
    put("content_json", b"\x02" + (CONTENT / "Levels" / (name + ".json")).read_bytes())
put("content_json", b"\x00" + ('{"objects":[{"name":"G","components":[{"type":"Camera","fieldOfView":%s}]}]}' % deep).encode())
put("content_json", b"\x00" + b'{"objects":[{"name":"G","layer":1099511627776,"scale":1e300}]}')
put("content_json", b"\x01" + b'{"name":"T","children":[{"template":"Fuzz/Template"}]}')

# Configuration assets: each shipped file under several type choices.
for f in sorted((CONTENT / "Configs").glob("*.json")):
    put("config_asset", b"\x00" + f.read_bytes())

# Remote values: the catalogue and hostile variants, as text, number and bool forms.
for form in range(4):
    for field in range(8):
        put("remote_apply", bytes([field << 2 | form]) + json.dumps(catalogue).encode())
for c in hostile_catalogues:
    put("remote_apply", b"\x00" + json.dumps(c).encode())
put("remote_apply", b"\x01" + b"9223372036854775807")
put("remote_apply", b"\x02" + b"1e309")
put("remote_values", json.dumps({"levelsData": json.dumps(catalogue), "speed": 2.5, "on": "1", "off": 0}))
put("remote_values", '{"a": ' + deep + "}")
put("remote_values", '{"big": 18446744073709551616, "neg": -9223372036854775809}')

# The remote-settings cache as the next start reads it.
put("confivo_cache", store([("levelsData", "text", json.dumps(catalogue))]))
for c in hostile_catalogues:
    put("confivo_cache", store([("levelsData", "text", json.dumps(c))]))
put("confivo_cache", store([("levelsData", "int", 4), ("ConfivoConfig_enabled", "bool", True)]))
put("confivo_cache", store([("levelsData", "double", 1e300)]))
put("storvik_decode", b"\x01" + store([("a", "text", "b"), ("n", "int", -1), ("f", "double", 0.5)]))
put("storvik_decode", b"\x00" + b"U1RWMQAAAAA=")

# Scripts.
put("script", '[{"t": 0, "type": "down", "x": 0.5, "y": 0.5}, {"t": 0.2, "type": "up", "x": 0.5, "y": 0.5}]')
put("script", '[\n {"t": 1 "type": "up"}\n]')
put("script", "[" * 40 + "]" * 40)
put("script", '[{"t": 1e39, "type": "move", "x": 0.5, "y": 0.5}]')

# Stored settings: rows (even first byte) and whole files (odd).
rows = b""
for key, kind, vtype, value in ((b"Level", 0, 0, struct.pack(">q", 4)), (b"Money", 1, 1, struct.pack(">d", 4.0)),
                                (b"Database", 2, 2, b'{"weapons":[]}'), (b"X", 9, 3, b"\x00\xff"), (b"N", 0, 4, b"")):
    rows += bytes([len(key)]) + key + bytes([kind, vtype, len(value)]) + value
put("settings_rows", b"\x00" + rows)
put("settings_rows", b"\x01" + b"SQLite format 3\x00" + bytes(84))
put("settings_rows", b"\x01" + b"this is not a database")

def tiny_font(with_kern=True, with_gpos=True):
    """A small but complete TrueType font: a square "A", a composite "B" made of
    it, a character map, kerning pairs and a pair-positioning lookup."""
    def u16(*v): return b"".join(struct.pack(">H", x & 0xFFFF) for x in v)
    def s16(*v): return b"".join(struct.pack(">h", x) for x in v)
    square = s16(1, 100, 0, 500, 700) + u16(3, 0) + bytes([1, 1, 1, 1]) + s16(100, 400, 0, -400) + s16(0, 0, 700, 0)
    composite = s16(-1, 110, 0, 510, 700) + u16(0x0002, 1) + bytes([10, 0])
    glyphs = [b"", square + b"\0" * (len(square) % 2), composite + b"\0" * (len(composite) % 2)]
    offsets = [0]
    for g in glyphs: offsets.append(offsets[-1] + len(g))
    tables = {
        b"head": struct.pack(">IIIIHH", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000) + bytes(16) +
                 s16(0, 0, 600, 800) + u16(0, 8) + s16(2, 0, 0),
        b"hhea": struct.pack(">I", 0x00010000) + s16(800, -200, 0) + u16(600) + s16(0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0) + u16(3),
        b"maxp": struct.pack(">I", 0x00005000) + u16(3),
        b"hmtx": u16(500) + s16(0) + u16(600) + s16(100) + u16(610) + s16(110),
        b"glyf": b"".join(glyphs),
        b"loca": u16(*[o // 2 for o in offsets]),
        b"cmap": u16(0, 1) + u16(3, 1) + struct.pack(">I", 12) +
                 u16(4, 32, 0, 4, 4, 1, 0) + u16(66, 0xFFFF) + u16(0) + u16(65, 0xFFFF) + s16(-64, 1) + u16(0, 0),
    }
    if with_kern:
        tables[b"kern"] = u16(0, 1) + u16(0, 20, 1) + u16(1, 6, 0, 0) + u16(1, 2) + s16(-50)
    if with_gpos:
        tables[b"GPOS"] = u16(1, 0, 0, 0, 10) + u16(1, 4) + u16(2, 0, 1, 8) + \
                          u16(1, 12, 4, 0, 1, 18) + u16(1, 1, 1) + u16(1, 2) + s16(-30)
    tags = sorted(tables)
    out = struct.pack(">IHHHH", 0x00010000, len(tags), 0, 0, 0)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        data = tables[tag]
        out += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


# Pictures and fonts.
for f in sorted((CONTENT / "Sprites").rglob("*.png"))[:6]:
    put("picture", f.read_bytes())
put("picture", (ROOT / "tests/data/bombs/Huge.png").read_bytes())
font = (CONTENT / "Fonts/DejaVuSans.ttf").read_bytes()
put("font", font[:4096])
put("font", tiny_font())
put("font", tiny_font(with_kern=False))
put("font", tiny_font(with_gpos=False))

# Rich text.
for s in ("<b>Bold</b> <color=#ff0000>red</color> <size=40>big</size>", "<color=yellow><b>x", "<size=1e39>a</size>",
          "<" * 1000 + ">" * 1000, "\xff\xfe<b>\xc3"):
    put("rich_text", s.encode("latin-1") if "\xff" in s else s)

# The fast JSON reader against nlohmann: shipped files of every kind, and the corners
# where the two could part (number kinds and ranges, escapes, surrogates, duplicates).
for f in [*sorted((CONTENT / "Configs").glob("*.json"))[:4], *sorted((CONTENT / "Levels").glob("*.json"))[:2],
          *sorted((CONTENT / "Scenes").glob("*.json"))[:1]]:
    put("json_reader", f.read_bytes())
for s in ('{"a":1,"a":2}', '[0,-0,0.0,-0.0,1e2,1E+2,1e-400,1e400,123456789012345678901234567890]',
          '[9223372036854775807,9223372036854775808,18446744073709551615,18446744073709551616,-9223372036854775808,'
          '-9223372036854775809]', '["\\u00e9\\ud83d\\ude00","\\ud800","\\/\\b\\f\\n\\r\\t","\xc3\xa9\xf0\x9f\x98\x80"]',
          '\xef\xbb\xbf{}', ' [1 , 2 ] ', '[01]', '[1.]', '[.5]', '[-]', '{"a" 1}', '[true,false,null,tru]',
          "[" * 70 + "]" * 70, '"\x01"', '{"k":[{"x":{"y":[]}}]}'):
    put("json_reader", s.encode("latin-1") if any(ord(c) > 127 for c in s) else s)
