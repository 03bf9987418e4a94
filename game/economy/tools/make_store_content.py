#!/usr/bin/env python3
"""Writes the store's content: the item catalogue, the store's attribution
tokens, one weapon model, scope picture and store picture per weapon skin, a
store picture per outfit, the store's sprite atlas and the progress track of
the game scene's store.

    python3 game/economy/tools/make_store_content.py

Paths are relative to the project root (this file's folder, three up).
Models are built from primitives; every weapon has its own silhouette and
every skin its own colours and materials, so they tell apart at a glance.
"""
import math
import zlib

from content_files import write_json, write_png

# A DAILY item's day is the day the gift calendar (app/tools/content/make_progression.py) gives it;
# the validator checks that the two agree.
CASH, QUANTITY, PROGRESS, DAILY = 0, 1, 2, 3
NORMAL, BETTER, BEST = 0, 1, 2
W_WEAPON, W_SKIN, W_OUTFIT = 0, 1, 2


# ----------------------------------------------------------------- weapons
# A part: (kind, name, centre (x, y, z), size, role). Kinds: "box" (size =
# x, y, z extents), "cz" (cylinder along z: size = (diameter, length)),
# "cy" (upright cylinder: (diameter, length)), "sph" (diameter). The barrel
# points along +z. Roles pick the skin's colour.

def scout():
    return [
        ("box", "Stock", (0, -0.025, -0.30), (0.05, 0.10, 0.28), "stock"),
        ("box", "Grip", (0, -0.08, -0.12), (0.045, 0.10, 0.06), "stock"),
        ("box", "Body", (0, 0, 0.02), (0.06, 0.07, 0.34), "body"),
        ("box", "Forend", (0, -0.015, 0.30), (0.055, 0.05, 0.26), "stock"),
        ("cz", "Barrel", (0, 0.01, 0.56), (0.026, 0.52), "metal"),
        ("cz", "Muzzle", (0, 0.01, 0.83), (0.036, 0.04), "metal"),
        ("box", "Bolt", (0.045, 0.02, -0.04), (0.04, 0.018, 0.018), "metal"),
        ("cz", "Scope", (0, 0.085, 0.05), (0.045, 0.30), "scope"),
        ("cz", "ScopeBell", (0, 0.085, 0.22), (0.06, 0.06), "scope"),
        ("cz", "ScopeEye", (0, 0.085, -0.11), (0.055, 0.05), "scope"),
        ("cz", "Lens", (0, 0.085, 0.252), (0.05, 0.006), "lens"),
        ("box", "Trim", (0, 0.042, 0.05), (0.062, 0.012, 0.2), "accent"),
        ("box", "Butt", (0, -0.03, -0.445), (0.055, 0.12, 0.015), "accent"),
    ]


def falcon():
    # Bullpup: the magazine sits behind the grip, a long rail scope on top.
    return [
        ("box", "Body", (0, 0, -0.12), (0.07, 0.11, 0.46), "body"),
        ("box", "Cheek", (0, 0.06, -0.26), (0.06, 0.03, 0.16), "stock"),
        ("box", "Butt", (0, -0.005, -0.36), (0.065, 0.13, 0.03), "accent"),
        ("box", "Magazine", (0, -0.1, -0.22), (0.045, 0.12, 0.07), "metal"),
        ("box", "Grip", (0, -0.09, 0.02), (0.04, 0.11, 0.05), "stock"),
        ("box", "Guard", (0, -0.05, 0.07), (0.03, 0.012, 0.09), "metal"),
        ("box", "Handguard", (0, 0.0, 0.22), (0.065, 0.07, 0.26), "stock"),
        ("cz", "Barrel", (0, 0.0, 0.47), (0.024, 0.26), "metal"),
        ("box", "Brake", (0, 0.0, 0.62), (0.04, 0.04, 0.06), "accent"),
        ("box", "Rail", (0, 0.065, 0.0), (0.04, 0.02, 0.5), "metal"),
        ("cz", "Scope", (0, 0.11, -0.02), (0.05, 0.34), "scope"),
        ("cz", "ScopeBell", (0, 0.11, 0.17), (0.066, 0.07), "scope"),
        ("cz", "Lens", (0, 0.11, 0.207), (0.056, 0.006), "lens"),
        ("box", "Stripe", (0.036, 0.0, -0.1), (0.004, 0.03, 0.3), "accent"),
    ]


def viper():
    # Suppressed marksman rifle with a skeleton stock.
    return [
        ("box", "StockTop", (0, 0.01, -0.30), (0.04, 0.03, 0.26), "stock"),
        ("box", "StockLow", (0, -0.07, -0.30), (0.04, 0.025, 0.24), "stock"),
        ("box", "StockPad", (0, -0.03, -0.43), (0.05, 0.12, 0.03), "accent"),
        ("box", "Grip", (0, -0.08, -0.12), (0.04, 0.1, 0.05), "stock"),
        ("box", "Body", (0, 0, 0.0), (0.06, 0.075, 0.3), "body"),
        ("box", "Magazine", (0, -0.075, 0.02), (0.04, 0.08, 0.06), "metal"),
        ("cz", "Barrel", (0, 0.005, 0.24), (0.026, 0.2), "metal"),
        ("cz", "Suppressor", (0, 0.005, 0.48), (0.062, 0.34), "accent"),
        ("cz", "SuppressorCap", (0, 0.005, 0.655), (0.05, 0.02), "metal"),
        ("cz", "Scope", (0, 0.09, 0.02), (0.042, 0.26), "scope"),
        ("cz", "ScopeBell", (0, 0.09, 0.17), (0.056, 0.05), "scope"),
        ("cz", "Lens", (0, 0.09, 0.197), (0.046, 0.006), "lens"),
        ("box", "Glow", (0.032, 0.0, 0.0), (0.004, 0.012, 0.22), "glow"),
    ]


def titan():
    # Anti-materiel rifle: massive receiver, muzzle brake, bipod, box magazine.
    return [
        ("box", "Stock", (0, -0.02, -0.36), (0.07, 0.13, 0.26), "stock"),
        ("box", "Monopod", (0, -0.12, -0.42), (0.025, 0.08, 0.025), "metal"),
        ("box", "Grip", (0, -0.1, -0.17), (0.05, 0.12, 0.06), "stock"),
        ("box", "Body", (0, 0, -0.02), (0.09, 0.1, 0.42), "body"),
        ("box", "Magazine", (0, -0.1, 0.02), (0.06, 0.1, 0.1), "metal"),
        ("cz", "Barrel", (0, 0.015, 0.5), (0.04, 0.62), "metal"),
        ("box", "Brake", (0, 0.015, 0.85), (0.09, 0.06, 0.1), "accent"),
        ("box", "BipodL", (0.035, -0.1, 0.38), (0.015, 0.16, 0.015), "metal"),
        ("box", "BipodR", (-0.035, -0.1, 0.38), (0.015, 0.16, 0.015), "metal"),
        ("box", "Rail", (0, 0.06, -0.02), (0.05, 0.02, 0.44), "metal"),
        ("cz", "Scope", (0, 0.115, -0.02), (0.06, 0.36), "scope"),
        ("cz", "ScopeBell", (0, 0.115, 0.19), (0.08, 0.08), "scope"),
        ("cz", "ScopeEye", (0, 0.115, -0.21), (0.07, 0.05), "scope"),
        ("cz", "Lens", (0, 0.115, 0.232), (0.07, 0.006), "lens"),
        ("box", "Plate", (0.047, 0.0, -0.02), (0.004, 0.06, 0.3), "accent"),
    ]


def phantom():
    # A rail rifle: a slim spine with glowing coils and a twin-rail barrel.
    return [
        ("box", "Stock", (0, 0.0, -0.33), (0.05, 0.09, 0.2), "stock"),
        ("box", "StockFin", (0, -0.07, -0.36), (0.03, 0.06, 0.12), "accent"),
        ("box", "Grip", (0, -0.085, -0.14), (0.04, 0.1, 0.05), "stock"),
        ("box", "Body", (0, 0, -0.02), (0.07, 0.08, 0.36), "body"),
        ("cz", "Core", (0, 0.0, 0.2), (0.05, 0.16), "glow"),
        ("box", "RailTop", (0, 0.03, 0.46), (0.03, 0.015, 0.5), "metal"),
        ("box", "RailLow", (0, -0.03, 0.46), (0.03, 0.015, 0.5), "metal"),
        ("cz", "Coil1", (0, 0.0, 0.34), (0.085, 0.025), "accent"),
        ("cz", "Coil2", (0, 0.0, 0.48), (0.085, 0.025), "accent"),
        ("cz", "Coil3", (0, 0.0, 0.62), (0.085, 0.025), "accent"),
        ("cz", "Emitter", (0, 0.0, 0.72), (0.03, 0.04), "glow"),
        ("box", "Sight", (0, 0.075, 0.0), (0.05, 0.05, 0.2), "scope"),
        ("box", "SightGlass", (0, 0.075, 0.101), (0.04, 0.035, 0.004), "lens"),
        ("box", "Fin", (0, 0.055, -0.2), (0.012, 0.03, 0.12), "accent"),
    ]


# A skin: colours for the roles, glowing roles with emission, and a pattern
# (stripes on the stock and body) for the loud ones.
def skin(name, visual, price_type, price=0, level=0, day=0, **colours):
    return {"skinName": name, "visualName": visual, "priceType": price_type, "price": price,
            "unlockLevelNumber": level, "unlockDayNumber": day, "colours": colours}


WEAPONS = [
    {"id": 1, "name": "Scout", "kind": scout, "priceType": CASH, "price": 0,
     "upgrades": [("Stock", 6, 0, NORMAL, 0), ("Tuned trigger", 7, 1, NORMAL, 600),
                  ("Match barrel", 8, 1, BETTER, 1200), ("Hunter optics", 10, 2, BETTER, 2000)],
     "skins": [
         skin("Scout_Field", "Field", CASH, stock="#6B4A2E", body="#2E3134", metal="#1C1D1F", scope="#141516",
              accent="#8A6A42", lens="#3F7FB0", glow="#3F7FB0"),
         skin("Scout_Desert", "Desert", CASH, price=1000, stock="#C8A66E", body="#A88A5A", metal="#5C4E3A",
              scope="#7A6648", accent="#E3CFA1", lens="#D08A2E", glow="#D08A2E"),
         skin("Scout_Arctic", "Arctic", PROGRESS, level=3, stock="#E9EEF2", body="#B9C3CC", metal="#6F7B86",
              scope="#DDE4EA", accent="#8FB8D8", lens="#7FD1FF", glow="#7FD1FF"),
         skin("Scout_Tiger", "Tiger", DAILY, day=3, stock="#E07A1F", body="#1A1A1A", metal="#2B2B2B",
              scope="#1A1A1A", accent="#F2B134", lens="#F2B134", glow="#F2B134", stripes="#151515"),
         skin("Scout_Gold", "Gilded", PROGRESS, level=40, stock="#3A2A1E", body="#D4A537", metal="#B8862B",
              scope="#C99A33", accent="#FFE08A", lens="#FFCF4A", glow="#FFCF4A", emission="#3A2A08"),
     ]},
    {"id": 2, "name": "Falcon", "kind": falcon, "priceType": CASH, "price": 4500,
     "upgrades": [("Stock", 8, 1, NORMAL, 0), ("Light bolt", 9, 2, NORMAL, 1000),
                  ("Long rail", 11, 2, BETTER, 1800), ("Falcon eye", 12, 3, BEST, 2800)],
     "skins": [
         skin("Falcon_Urban", "Urban", CASH, stock="#3C4046", body="#5A6068", metal="#202225", scope="#17181A",
              accent="#9AA3AD", lens="#4FA3E0", glow="#4FA3E0"),
         skin("Falcon_Jungle", "Jungle", CASH, price=1500, stock="#3F5A2A", body="#56703A", metal="#2A3320",
              scope="#263020", accent="#8FA35A", lens="#B8E05A", glow="#B8E05A", stripes="#2A3A1C"),
         skin("Falcon_Crimson", "Crimson", CASH, price=3000, stock="#7A1518", body="#A8222A", metal="#2A1A1A",
              scope="#1E1414", accent="#F0E0D0", lens="#FF5A4A", glow="#FF5A4A"),
         skin("Falcon_Neon", "Neon", DAILY, day=5, stock="#121418", body="#1C2026", metal="#0E1013",
              scope="#0E1013", accent="#22E6FF", lens="#22E6FF", glow="#22E6FF", emission="#0A5A66"),
     ]},
    {"id": 3, "name": "Viper", "kind": viper, "priceType": PROGRESS, "price": 0,
     "upgrades": [("Stock", 9, 1, BETTER, 0), ("Quiet bolt", 10, 2, BETTER, 1500),
                  ("Baffled can", 12, 2, BEST, 2500), ("Night glass", 14, 3, BEST, 3500)],
     "skins": [
         skin("Viper_Night", "Night", PROGRESS, level=11, stock="#1E2022", body="#26292C", metal="#121314",
              scope="#0F1011", accent="#34383C", lens="#3AFF8A", glow="#3AFF8A"),
         skin("Viper_Olive", "Olive", CASH, price=2500, stock="#5E6236", body="#6F7442", metal="#2F311E",
              scope="#2A2C1C", accent="#8E9358", lens="#E0D05A", glow="#E0D05A"),
         skin("Viper_Carbon", "Carbon", PROGRESS, level=16, stock="#2A2D33", body="#3A3F47", metal="#15171A",
              scope="#1B1D21", accent="#C0C6CE", lens="#9ED0FF", glow="#9ED0FF", stripes="#1A1C20"),
         skin("Viper_Venom", "Venom", PROGRESS, level=27, stock="#14361E", body="#1F5A2E", metal="#0E1F12",
              scope="#0E1F12", accent="#7CFF3A", lens="#7CFF3A", glow="#7CFF3A", emission="#1E5A0A"),
     ]},
    {"id": 4, "name": "Titan", "kind": titan, "priceType": CASH, "price": 12000,
     "upgrades": [("Stock", 12, 3, NORMAL, 0), ("Recoil pad", 13, 3, BETTER, 2000),
                  ("Heavy brake", 15, 4, BETTER, 3200), ("Siege optics", 17, 5, BEST, 4500)],
     "skins": [
         skin("Titan_Steel", "Steel", CASH, stock="#3A3F44", body="#5C646C", metal="#2A2E32", scope="#1E2124",
              accent="#8C959E", lens="#5AB0FF", glow="#5AB0FF"),
         skin("Titan_Sand", "Sandstorm", CASH, price=3500, stock="#B89A66", body="#CDB27A", metal="#6E5C40",
              scope="#8A744E", accent="#E8D7A8", lens="#FF9A3A", glow="#FF9A3A"),
         skin("Titan_Woodland", "Woodland", CASH, price=5000, stock="#4A3A24", body="#4E6236", metal="#2C2A1E",
              scope="#2E3A22", accent="#7A5E38", lens="#C8E07A", glow="#C8E07A", stripes="#2A2416"),
         skin("Titan_Cobalt", "Cobalt", CASH, price=6500, stock="#14285A", body="#1E44A8", metal="#101A38",
              scope="#0F1A3A", accent="#8CC8FF", lens="#8CC8FF", glow="#8CC8FF"),
         skin("Titan_Inferno", "Inferno", CASH, price=8000, stock="#2A0E08", body="#B8321A", metal="#3A1208",
              scope="#2A0E08", accent="#FFB23A", lens="#FF7A1A", glow="#FF7A1A", emission="#5A1A04", stripes="#FFB23A"),
     ]},
    {"id": 5, "name": "Phantom", "kind": phantom, "priceType": CASH, "price": 20000,
     "upgrades": [("Stock", 14, 3, BETTER, 0), ("Charged coils", 15, 4, BETTER, 3000),
                  ("Twin rails", 17, 5, BEST, 4500), ("Phase sight", 20, 7, BEST, 6000)],
     "skins": [
         skin("Phantom_Ghost", "Ghost", CASH, stock="#DCE3EA", body="#F2F5F8", metal="#9AA6B2", scope="#C8D0D8",
              accent="#6FA8FF", lens="#6FD8FF", glow="#3FB8FF", emission="#0A3A5A"),
         skin("Phantom_Shadow", "Shadow", CASH, price=4000, stock="#16141C", body="#221E2C", metal="#0E0C12",
              scope="#16141C", accent="#8A4AFF", lens="#B07AFF", glow="#A05AFF", emission="#2A0A5A"),
         skin("Phantom_Plasma", "Plasma", CASH, price=6000, stock="#2A2A2E", body="#3A3A40", metal="#1A1A1E",
              scope="#222226", accent="#FF8A1A", lens="#FFC07A", glow="#FF8A1A", emission="#5A2A04"),
         skin("Phantom_Aurora", "Aurora", CASH, price=7500, stock="#0E2A2E", body="#124A50", metal="#0A1C1E",
              scope="#0A1C1E", accent="#FF4AC8", lens="#4AFFD8", glow="#4AFFD8", emission="#0A4A3A", stripes="#FF4AC8"),
         skin("Phantom_Royal", "Royal", CASH, price=9000, stock="#3A1458", body="#D4A537", metal="#5A2A7A",
              scope="#3A1458", accent="#FFE08A", lens="#E07AFF", glow="#C05AFF", emission="#3A0A5A"),
     ]},
]


# ----------------------------------------------------------------- outfits
# Each outfit: suit and boot colours of the rig and accessories on its bones
# (kind, bone, local position, size, colour). The head bone's sphere has its
# centre 0.11 above the bone; the chest box its centre 0.13 above.

def acc(kind, bone, pos, size, colour, name, emission=None, rot=None):
    return {"kind": kind, "bone": bone, "pos": pos, "size": size, "colour": colour, "name": name,
            "emission": emission, "rot": rot}


OUTFITS = [
    {"id": 1, "name": "Recruit", "visual": "Recruit", "priceType": CASH, "price": 0, "suit": "#3F5136",
     "boots": "#2A231C", "hair": True,
     "parts": [acc("box", "head", (0, 0.2, 0.01), (0.23, 0.06, 0.24), "#4E5B34", "Cap"),
               acc("box", "head", (0, 0.175, 0.13), (0.2, 0.015, 0.1), "#3E4A2A", "CapPeak")]},
    {"id": 2, "name": "Ranger", "visual": "Ranger", "priceType": CASH, "price": 1200, "suit": "#5A4A32",
     "boots": "#1E1A14", "hair": True,
     "parts": [acc("cy", "head", (0, 0.19, 0), (0.36, 0.012), "#4A3C26", "HatBrim"),
               acc("cy", "head", (0, 0.23, 0), (0.2, 0.04), "#5E4C30", "HatCrown"),
               acc("box", "chest", (0, 0.13, -0.14), (0.26, 0.3, 0.1), "#3E3222", "Pack")]},
    {"id": 3, "name": "Commando", "visual": "Commando", "priceType": CASH, "price": 2500, "suit": "#2C3A2A",
     "boots": "#151515", "hair": False,
     "parts": [acc("sph", "head", (0, 0.13, 0), (0.25, 0.25, 0.25), "#2E3A2C", "Helmet"),
               acc("box", "head", (0, 0.12, 0.115), (0.16, 0.04, 0.03), "#121212", "Goggles"),
               acc("box", "chest", (0, 0.14, 0.08), (0.4, 0.26, 0.1), "#3C4A34", "Vest")]},
    {"id": 4, "name": "Desert Fox", "visual": "Desert Fox", "priceType": PROGRESS, "price": 0, "level": 7,
     "suit": "#C2A36E", "boots": "#6A5232", "hair": False,
     "parts": [acc("sph", "head", (0, 0.12, -0.01), (0.26, 0.26, 0.26), "#E2CFA0", "Scarf"),
               acc("box", "head", (0, 0.1, 0.12), (0.17, 0.05, 0.03), "#3A2A18", "Shades"),
               acc("box", "chest", (0, 0.2, 0.0), (0.42, 0.08, 0.24), "#A8864E", "Shawl")]},
    {"id": 5, "name": "Frost", "visual": "Frost", "priceType": DAILY, "price": 0, "day": 2, "suit": "#E6ECF0",
     "boots": "#9AA4AC", "hair": False,
     "parts": [acc("sph", "head", (0, 0.12, -0.01), (0.27, 0.27, 0.27), "#F4F7FA", "Hood"),
               acc("box", "head", (0, 0.11, 0.12), (0.17, 0.05, 0.03), "#4AA8E0", "Visor", emission="#0A3A5A"),
               acc("box", "chest", (0, 0.13, 0.0), (0.42, 0.3, 0.26), "#D2DBE2", "Parka")]},
    {"id": 6, "name": "Night Ops", "visual": "Night Ops", "priceType": CASH, "price": 5000, "suit": "#1A1C22",
     "boots": "#0C0C0E", "hair": False,
     "parts": [acc("sph", "head", (0, 0.115, 0), (0.235, 0.235, 0.235), "#15161A", "Balaclava"),
               acc("cz", "head", (0.035, 0.13, 0.12), (0.035, 0.06), "#2AFF6A", "NvgL", emission="#0A6A2A"),
               acc("cz", "head", (-0.035, 0.13, 0.12), (0.035, 0.06), "#2AFF6A", "NvgR", emission="#0A6A2A"),
               acc("box", "chest", (0, 0.12, 0.08), (0.4, 0.24, 0.08), "#22252C", "Rig")]},
    {"id": 7, "name": "Ghillie", "visual": "Ghillie", "priceType": PROGRESS, "price": 0, "level": 21,
     "suit": "#4A5A2C", "boots": "#2A2A1A", "hair": False,
     "parts": [acc("sph", "head", (0, 0.13, -0.01), (0.3, 0.28, 0.3), "#5A6A34", "Tuft"),
               acc("sph", "head", (0.07, 0.2, -0.03), (0.14, 0.12, 0.14), "#6E7A3A", "Tuft2"),
               acc("box", "chest", (0, 0.12, 0), (0.46, 0.34, 0.3), "#52622E", "Cloak"),
               acc("box", "hips", (0, -0.02, 0), (0.44, 0.2, 0.28), "#4A5A2A", "Skirt")]},
    {"id": 8, "name": "Marshal", "visual": "Marshal", "priceType": CASH, "price": 8000, "suit": "#23283A",
     "boots": "#111318", "hair": True,
     "parts": [acc("cy", "head", (0, 0.2, 0), (0.27, 0.03), "#1A1D2A", "CapBand"),
               acc("cy", "head", (0, 0.235, 0.0), (0.3, 0.02), "#23283A", "CapTop"),
               acc("box", "head", (0, 0.19, 0.13), (0.2, 0.012, 0.08), "#0E0F14", "CapVisor"),
               acc("box", "chest", (0.1, 0.2, 0.115), (0.06, 0.04, 0.01), "#E0B84A", "Badge", emission="#3A2A08"),
               acc("box", "chest", (0, 0.26, 0), (0.44, 0.04, 0.24), "#D4A537", "Epaulettes")]},
    {"id": 9, "name": "Red Beret", "visual": "Red Beret", "priceType": DAILY, "price": 0, "day": 6,
     "suit": "#4C5A3A", "boots": "#1E1A14", "hair": True,
     "parts": [acc("sph", "head", (0.02, 0.19, -0.01), (0.26, 0.07, 0.26), "#8A1E1E", "Beret"),
               acc("box", "chest", (0, 0.13, 0.11), (0.3, 0.02, 0.01), "#8A1E1E", "Sash")]},
    {"id": 10, "name": "Cyber", "visual": "Cyber", "priceType": CASH, "price": 15000, "suit": "#1C1E2A",
     "boots": "#0A0B10", "hair": False,
     "parts": [acc("sph", "head", (0, 0.12, 0), (0.25, 0.25, 0.25), "#262A3A", "Shell"),
               acc("box", "head", (0, 0.12, 0.115), (0.2, 0.045, 0.03), "#FF2AD0", "Visor", emission="#6A0A5A"),
               acc("box", "chest", (0, 0.13, 0.11), (0.04, 0.2, 0.01), "#2AE6FF", "Spine", emission="#0A5A66"),
               acc("box", "chest", (0, 0.2, 0), (0.46, 0.06, 0.26), "#32364A", "Pauldrons")]},
    {"id": 11, "name": "Ronin", "visual": "Ronin", "priceType": PROGRESS, "price": 0, "level": 33,
     "suit": "#3A1E1E", "boots": "#140C0C", "hair": True,
     "parts": [acc("cy", "head", (0, 0.19, 0), (0.44, 0.015), "#C8A66E", "StrawBrim"),
               acc("cy", "head", (0, 0.22, 0), (0.16, 0.05), "#B8955E", "StrawTop"),
               acc("box", "chest", (0, 0.13, 0.0), (0.42, 0.3, 0.25), "#5A2A2A", "Wrap"),
               acc("box", "hips", (0, 0.0, 0.0), (0.4, 0.06, 0.24), "#C8A66E", "Belt")]},
    {"id": 12, "name": "Legend", "visual": "Legend", "priceType": CASH, "price": 25000, "suit": "#101014",
     "boots": "#D4A537", "hair": True,
     "parts": [acc("cy", "head", (0, 0.19, 0), (0.38, 0.015), "#0A0A0C", "FedoraBrim"),
               acc("cy", "head", (0, 0.235, 0), (0.22, 0.07), "#141418", "FedoraCrown"),
               acc("cy", "head", (0, 0.205, 0), (0.225, 0.02), "#D4A537", "FedoraBand"),
               acc("box", "chest", (0, 0.13, -0.01), (0.44, 0.3, 0.27), "#1A1A20", "Coat"),
               acc("box", "chest", (0, 0.18, 0.13), (0.05, 0.12, 0.01), "#D4A537", "Tie", emission="#3A2A08")]},
]

# The progress track: one reward every few won levels over the first 40.
TRACK = [
    (1, W_SKIN, 1, 2, 3, "Scout_Arctic"),
    (2, W_OUTFIT, 4, 0, 4, "Outfit_DesertFox"),
    (3, W_WEAPON, 3, 0, 4, "Viper_Night"),
    (4, W_SKIN, 3, 2, 5, "Viper_Carbon"),
    (5, W_OUTFIT, 7, 0, 5, "Outfit_Ghillie"),
    (6, W_SKIN, 3, 3, 6, "Viper_Venom"),
    (7, W_OUTFIT, 11, 0, 6, "Outfit_Ronin"),
    (8, W_SKIN, 1, 4, 7, "Scout_Gold"),
]


def outfit_sprite(o):
    return "Outfit_" + o["name"].replace(" ", "")


# ----------------------------------------------------------------- helpers

def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def token(seed):
    # Six lower-case letters and digits, stable per name.
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"
    v = zlib.crc32(seed.encode()) ^ 0x5A17C3
    out = ""
    for _ in range(6):
        out += alphabet[v % 36]
        v //= 36
        v ^= zlib.crc32((seed + out).encode())
    return out


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(fill) * (w * h))

    def blend(self, x, y, rgba, cover):
        if cover <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        i = (y * self.w + x) * 4
        a = rgba[3] / 255.0 * min(1.0, cover)
        da = self.px[i + 3] / 255.0
        out = a + da * (1 - a)
        if out <= 0:
            return
        for k in range(3):
            self.px[i + k] = int(round((rgba[k] * a + self.px[i + k] * da * (1 - a)) / out))
        self.px[i + 3] = int(round(out * 255))

    def set(self, x, y, rgba):
        i = (y * self.w + x) * 4
        self.px[i:i + 4] = bytes(rgba)

    # Fills where sdf(x, y) < 0 within the box, antialiased over one pixel.
    def fill(self, rgba, sdf, x0, y0, x1, y1):
        for y in range(max(0, int(y0) - 1), min(self.h, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.w, int(x1) + 2)):
                d = sdf(x + 0.5, y + 0.5)
                if d < 0.5:
                    self.blend(x, y, rgba, min(1.0, 0.5 - d))

    def rect(self, rgba, cx, cy, hw, hh, r=0.0):
        def sdf(x, y):
            qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
        self.fill(rgba, sdf, cx - hw, cy - hh, cx + hw, cy + hh)

    def circle(self, rgba, cx, cy, rad):
        self.fill(rgba, lambda x, y: math.hypot(x - cx, y - cy) - rad, cx - rad, cy - rad, cx + rad, cy + rad)

    # Opaque shapes over an edge of their colour darkened, `edge` pixels wide.
    def outlined_rect(self, rgb, cx, cy, hw, hh, r, edge=2, dark=0.6):
        self.rect(shade(rgb, dark) + (255,), cx, cy, hw + edge, hh + edge, r)
        self.rect(rgb + (255,), cx, cy, hw, hh, r)

    def outlined_circle(self, rgb, cx, cy, rad, edge=2, dark=0.6):
        self.circle(shade(rgb, dark) + (255,), cx, cy, rad + edge)
        self.circle(rgb + (255,), cx, cy, rad)

    def ring(self, rgba, cx, cy, rad, width, a0=None, a1=None):
        def sdf(x, y):
            d = abs(math.hypot(x - cx, y - cy) - rad) - width / 2
            if a0 is not None:
                ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
                inside = (a0 <= ang <= a1) if a0 <= a1 else (ang >= a0 or ang <= a1)
                if not inside:
                    return 99
            return d
        self.fill(rgba, sdf, cx - rad - width, cy - rad - width, cx + rad + width, cy + rad + width)

    def line(self, rgba, x0, y0, x1, y1, width):
        dx, dy = x1 - x0, y1 - y0
        ln2 = dx * dx + dy * dy

        def sdf(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ln2))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width / 2
        self.fill(rgba, sdf, min(x0, x1) - width, min(y0, y1) - width, max(x0, x1) + width, max(y0, y1) + width)


def shade(rgb, f):
    return tuple(max(0, min(255, int(c * f))) for c in rgb)


# The engine primitive of a part kind: (primitive, scale, rotation or None).
# Cylinders are two units tall along their axis.
def primitive(kind, size):
    if kind == "box":
        return 1, list(size), None
    if kind == "sph":
        return 2, list(size), None
    d, ln = size
    return 4, [d, ln / 2, d], [90, 0, 0] if kind == "cz" else None


# The half extents of a weapon part seen from the side (along z, along y);
# None for kinds the side view leaves out.
def side_extents(kind, size):
    if kind == "box":
        return size[2] / 2, size[1] / 2
    if kind == "cz":
        return size[1] / 2, size[0] / 2
    return None


# ----------------------------------------------------------------- weapon models

def part_colour(skin_def, role):
    c = skin_def["colours"]
    return c.get(role) or c.get("body")


def weapon_model(weapon, skin_def):
    children = []
    for kind, name, (x, y, z), size, role in weapon["kind"]():
        colour = part_colour(skin_def, role)
        material = {"color": colour}
        if role == "glow" or role == "lens":
            material["emission"] = skin_def["colours"].get("glow", colour) if role == "glow" else skin_def["colours"]["lens"]
            if role == "lens":
                r, g, b = hex_rgb(skin_def["colours"]["lens"])
                material["emission"] = "#%02X%02X%02X" % (r // 3, g // 3, b // 3)
        elif role in ("accent", "body") and "emission" in skin_def["colours"]:
            material["emission"] = skin_def["colours"]["emission"]
        node = {"name": name, "position": [x, y, z]}
        if kind in ("box", "cz", "cy"):
            prim, scale, rotation = primitive(kind, size)
            if rotation:
                node["rotation"] = rotation
            node["scale"] = scale
            node["components"] = [{"type": "MeshRenderer", "primitive": prim, "material": material}]
        children.append(node)
        # Loud skins carry stripes across the stock and the body.
        if "stripes" in skin_def["colours"] and role in ("stock", "body") and kind == "box":
            sx, sy, sz = size
            for k in range(3):
                children.append({"name": name + "Stripe" + str(k),
                                 "position": [x, y, z - sz * 0.3 + k * sz * 0.3],
                                 "scale": [sx * 1.04, sy * 1.02, sz * 0.07],
                                 "components": [{"type": "MeshRenderer", "primitive": 1,
                                                 "material": {"color": skin_def["colours"]["stripes"]}}]})
    return {"name": skin_def["skinName"],
            "_about": "%s rifle, %s finish: primitives along +Z (barrel forward). Written by make_store_content.py." %
                      (weapon["name"], skin_def["visualName"]),
            "children": children}


# ----------------------------------------------------------------- store pictures

def weapon_picture(weapon, skin_def, w=384, h=256):
    cv = Canvas(w, h)
    parts = weapon["kind"]()
    # Side view: z to the right, y up; fit the model with a margin.
    zs, ys = [], []
    for kind, _, (x, y, z), size, _ in parts:
        extents = side_extents(kind, size)
        if extents:
            hz, hy = extents
            zs += [z - hz, z + hz]
            ys += [y - hy, y + hy]
    zmin, zmax, ymin, ymax = min(zs), max(zs), min(ys), max(ys)
    scale = min((w - 40) / (zmax - zmin), (h - 60) / (ymax - ymin))
    cz0, cy0 = (zmin + zmax) / 2, (ymin + ymax) / 2

    def to_px(z, y):
        return w / 2 + (z - cz0) * scale, h / 2 - (y - cy0) * scale

    # Soft shadow under the gun.
    cv.rect((0, 0, 0, 60), w / 2, h / 2 + (ymax - cy0) * scale * 0.0 + (cy0 - ymin) * scale + 10,
            (zmax - zmin) * scale * 0.42, 5, 5)
    order = sorted(parts, key=lambda p: 0 if p[4] in ("stock", "metal") else 1)
    for kind, name, (x, y, z), size, role in order:
        rgb = hex_rgb(part_colour(skin_def, role))
        extents = side_extents(kind, size)
        if not extents:
            continue
        hw, hh = extents[0] * scale, extents[1] * scale
        px, py = to_px(z, y)
        r = min(hh, 3.0) if kind == "box" else hh * 0.9
        cv.outlined_rect(rgb, px, py, hw, hh, r, edge=1.2, dark=0.55)
        cv.rect(shade(rgb, 1.35) + (120,), px, py - hh * 0.55, hw * 0.96, max(0.8, hh * 0.22), 0)
        if role in ("glow", "lens"):
            g = hex_rgb(skin_def["colours"].get("glow", skin_def["colours"]["lens"]))
            cv.rect(g + (110,), px, py, hw + 3, hh + 3, r + 3)
        if "stripes" in skin_def["colours"] and role in ("stock", "body") and kind == "box":
            s = hex_rgb(skin_def["colours"]["stripes"])
            for k in range(3):
                sz = size[2]
                spx, _ = to_px(z - sz * 0.3 + k * sz * 0.3, y)
                cv.rect(s + (255,), spx, py, sz * 0.035 * scale, hh, 0)
    return cv


def outfit_picture(o, w=256, h=256):
    cv = Canvas(w, h)
    suit, boots = hex_rgb(o["suit"]), hex_rgb(o["boots"])
    skin_rgb = hex_rgb("#DBAA85")
    # A front view of the figure, head and shoulders large.
    cx = w / 2
    cv.rect(shade(suit, 0.6) + (255,), cx, 212, 86, 60, 26)          # shoulders
    cv.rect(suit + (255,), cx, 212, 82, 56, 24)
    cv.rect(shade(skin_rgb, 0.85) + (255,), cx, 140, 20, 20, 6)      # neck
    cv.outlined_circle(skin_rgb, cx, 104, 47, edge=3, dark=0.7)
    cv.circle((40, 30, 24, 255), cx - 16, 100, 5)
    cv.circle((40, 30, 24, 255), cx + 16, 100, 5)
    cv.rect((150, 90, 70, 255), cx, 126, 10, 2.5, 2)
    if o.get("hair", True):
        cv.ring((60, 40, 26, 255), cx, 104, 46, 8, 200, 340)
    cv.rect(shade(boots, 1.0) + (255,), cx, 250, 90, 8, 3)
    for p in o["parts"]:
        rgb = hex_rgb(p["colour"])
        sx, sy, sz = (p["size"] + (0, 0))[:3] if len(p["size"]) >= 3 else (p["size"][0], p["size"][1], p["size"][0])
        bx, by, bz = p["pos"]
        # Bone origins on the picture: head bone at y 150 (sphere centre 104), chest at 230.
        if p["bone"] == "head":
            ox, oy, k = cx, 104 + 0.11 * 420, 420
        elif p["bone"] == "chest":
            ox, oy, k = cx, 246 + 0.13 * 300, 300
        else:
            ox, oy, k = cx, 300, 300
        px, py = ox + bx * k, oy - by * k
        glow = p.get("emission")
        if p["kind"] == "sph":
            rad = sx / 2 * k
            cv.outlined_circle(rgb, px, py, rad)
            cv.circle(shade(rgb, 1.3) + (90,), px - rad * 0.3, py - rad * 0.35, rad * 0.35)
            if p["bone"] == "head" and p["name"] in ("Helmet", "Hood", "Scarf", "Balaclava", "Shell", "Tuft"):
                # Leave the face visible under head cover.
                cv.rect(skin_rgb + (255,), cx, 112, 30, 16, 10)
                cv.circle((40, 30, 24, 255), cx - 14, 108, 4)
                cv.circle((40, 30, 24, 255), cx + 14, 108, 4)
        elif p["kind"] == "cy":
            d, ln = p["size"]
            cv.outlined_rect(rgb, px, py, d / 2 * k, ln / 2 * k, 3)
        elif p["kind"] == "cz":
            d, ln = p["size"]
            cv.outlined_circle(rgb, px, py, d / 2 * k)
        else:
            if bz < -0.05:
                continue  # behind the figure: not seen from the front
            cv.outlined_rect(rgb, px, py, sx / 2 * k, sy / 2 * k, 4)
        if glow:
            cv.circle(hex_rgb(p["colour"]) + (60,), px, py, max(sx, sy) * k * 0.7)
    return cv


# ----------------------------------------------------------------- scope pictures

def scope_picture(weapon, skin_def, size=512):
    cv = Canvas(size, size, (8, 8, 8, 255))
    c = size / 2
    rad = size / 2 - 24
    ring_rgb = hex_rgb(skin_def["colours"].get("accent", "#404040"))
    ring_rgb = shade(ring_rgb, 0.7)
    lens = hex_rgb(skin_def["colours"]["lens"])
    # The view: transparent inside the tube, a faint lens tint at the rim.
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if d < rad:
                t = max(0.0, (d - rad * 0.86) / (rad * 0.14))
                a = int(min(1.0, t * t) * 80)
                cv.set(x, y, lens + (a,) if a > 0 else (0, 0, 0, 0))
            elif d < rad + 1:
                cv.set(x, y, (8, 8, 8, int(255 * (d - rad))))
    cv.ring(ring_rgb + (255,), c, c, rad + 4, 9)
    ink = (10, 10, 10, 255)
    style = weapon["id"]
    reticle = skin_def["colours"].get("glow") if style in (3, 5) else None
    glow = hex_rgb(reticle) + (255,) if reticle else ink
    if style == 1:  # duplex crosshair with dots
        for s in (-1, 1):
            cv.rect(ink, c + s * (rad * 0.6 + 26), c, rad * 0.4 - 20, 4)
            cv.rect(ink, c, c + s * (rad * 0.6 + 26), 4, rad * 0.4 - 20)
        cv.line(ink, c - rad * 0.5, c, c + rad * 0.5, c, 1.6)
        cv.line(ink, c, c - rad * 0.5, c, c + rad * 0.5, 1.6)
        for k in range(1, 6):
            for s in (-1, 1):
                cv.circle(ink, c + s * k * 20, c, 2.6)
                cv.circle(ink, c, c + s * k * 20, 2.6)
    elif style == 2:  # chevron with drop lines
        cv.line(ink, c - 22, c + 18, c, c, 3)
        cv.line(ink, c + 22, c + 18, c, c, 3)
        cv.line(ink, c, c + 8, c, c + rad * 0.75, 1.6)
        for k in range(1, 6):
            wdt = 30 - k * 3
            cv.line(ink, c - wdt, c + 20 + k * 26, c + wdt, c + 20 + k * 26, 2)
        for s in (-1, 1):
            cv.rect(ink, c + s * (rad * 0.55 + 10), c, rad * 0.45 - 10, 3)
        cv.rect(ink, c, c - (rad * 0.55 + 10), 3, rad * 0.45 - 10)
    elif style == 3:  # circle-dot, lit
        cv.ring(glow, c, c, 46, 3)
        cv.circle(glow, c, c, 4)
        for s in (-1, 1):
            cv.rect(ink, c + s * (rad * 0.62 + 30), c, rad * 0.38 - 30, 3)
            cv.rect(ink, c, c + s * (rad * 0.62 + 30), 3, rad * 0.38 - 30)
            cv.line(glow, c + s * 60, c, c + s * 100, c, 2)
            cv.line(glow, c, c + s * 60, c, c + s * 100, 2)
    elif style == 4:  # heavy mil-dot with a range ladder
        for s in (-1, 1):
            cv.rect(ink, c + s * (rad * 0.65 + 16), c, rad * 0.35 - 16, 6)
            cv.rect(ink, c, c - (rad * 0.65 + 16), 6, rad * 0.35 - 16)
        cv.line(ink, c - rad * 0.62, c, c + rad * 0.62, c, 2)
        cv.line(ink, c, c - rad * 0.62, c, c + rad * 0.9, 2)
        for k in range(1, 8):
            cv.rect(ink, c - rad * 0.62 + 0, c, 0, 0)
            for s in (-1, 1):
                cv.rect(ink, c + s * k * 24, c, 3.2, 3.2, 3)
            cv.line(ink, c - (10 if k % 2 else 18), c + k * 24, c + (10 if k % 2 else 18), c + k * 24, 2)
    else:  # digital sight: segmented ring, brackets and a lit centre
        for k in range(12):
            a0 = k * 30 + 4
            cv.ring(glow, c, c, 120, 3, a0, a0 + 20)
        for sx in (-1, 1):
            for sy in (-1, 1):
                cv.line(glow, c + sx * 40, c + sy * 40, c + sx * 60, c + sy * 40, 2.5)
                cv.line(glow, c + sx * 40, c + sy * 40, c + sx * 40, c + sy * 60, 2.5)
        cv.circle(glow, c, c, 3.5)
        cv.ring(glow, c, c, 12, 1.6)
        for k in range(1, 5):
            cv.line(glow, c + rad * 0.8, c - 60 + k * 24, c + rad * 0.8 - 14, c - 60 + k * 24, 2)
    return cv


# ----------------------------------------------------------------- catalogue

# The fields weapons and outfits share, as a catalogue (not owned) lists them.
def base_record(item, unlock_day):
    return {"id": item["id"], "name": item["name"], "priceType": item["priceType"], "progressItemOrderNumber": 0,
            "progressClaimLevelCount": 0, "price": item["price"], "leftToPurchased": 0, "isPurchased": False,
            "isUnlockedForRewarded": False, "isSelected": False, "unlockDayNumber": unlock_day}


def catalogue():
    weapons, outfits = [], []
    for w in WEAPONS:
        skins = []
        for i, s in enumerate(w["skins"]):
            skins.append({
                "index": i, "skinName": s["skinName"], "visualName": s["visualName"], "priceType": s["priceType"],
                "progressItemOrderNumber": 0, "progressClaimLevelCount": 0,
                "unlockLevelNumber": s["unlockLevelNumber"], "price": s["price"], "isPurchased": False,
                "isUnlockedForRewarded": False, "isSelected": False, "scaleFactor": 1,
                "unlockDayNumber": s["unlockDayNumber"], "skinObjectName": s["skinName"],
                "skinSpriteName": s["skinName"], "scoreSpriteName": s["skinName"]})
        weapons.append({
            **base_record(w, 0), "currentUpgradeLevel": 0, "isMaxUpgrade": False,
            "databaseUpgradeItems": [{"upgradeName": n, "zoomValue": z, "extraAmmo": a, "stability": st, "price": p}
                                     for (n, z, a, st, p) in w["upgrades"]],
            "databaseSkinItems": skins})
    for o in OUTFITS:
        outfits.append({
            **base_record(o, o.get("day", 0)),
            "outfitSpriteName": outfit_sprite(o), "visualName": o["visual"], "unlockLevelNumber": o.get("level", 0)})
    return {"databaseWeaponItems": weapons, "databaseOutfitItems": outfits}


def tokens():
    upgrade = {"w%d_upgrade%d" % (w, k): token("w%d_upgrade%d" % (w, k)) for w in range(1, 6) for k in range(1, 4)}
    skins = {}
    for w, count in ((1, 4), (2, 3), (3, 3), (4, 4), (5, 4)):
        for k in range(1, count + 1):
            name = "wp%d_skin%d_buy" % (w, k)
            skins[name] = token(name)
    return {"type": "StoreTokens",
            "_about": "Attribution-service tokens of the store's events: upgrades by event name, weapon purchases "
                      "(entry k for weapon k+1), skin purchases by event name, outfit purchases (entry k for outfit k+1).",
            "weaponUpgrade": upgrade,
            "weaponPurchase": [token("weapon%d_buy" % k) for k in range(1, 6)],
            "skinPurchase": skins,
            "outfitPurchase": [token("outfit%d_buy" % k) for k in range(1, 19)]}


def track():
    return [{"progressId": pid, "itemId": item, "skinIndex": skin_index, "progressItemType": kind, "isUnlock": False,
             "spriteName": sprite, "totalLevelNumber": total, "eventKey": token("track%d" % pid)}
            for (pid, kind, item, skin_index, total, sprite) in TRACK]


def customization():
    """The outfits' looks on the character model: CustomizationData objects
    with their accessories (hidden until worn) as children of the model."""
    looks = []
    for o in OUTFITS:
        accessories, objects = [], []
        for p in o["parts"]:
            oid = "o%d_%s" % (o["id"], p["name"])
            node = {"name": "Outfit%d_%s" % (o["id"], p["name"]), "id": oid, "active": False}
            material = {"color": p["colour"]}
            if p.get("emission"):
                material["emission"] = p["emission"]
            prim, node["scale"], rotation = primitive(p["kind"], p["size"])
            if rotation:
                node["rotation"] = rotation
            node["components"] = [{"type": "MeshRenderer", "primitive": prim, "material": material}]
            objects.append(node)
            accessories.append({"connectBone": p["bone"], "localPosition": list(p["pos"]), "accessoryObject": oid})
        looks.append({"name": "Look_%s" % outfit_sprite(o), "components": [
            {"type": "CustomizationData", "id": o["id"], "disableHair": not o.get("hair", True),
             "suitColor": o["suit"], "bootColor": o["boots"], "accessoryData": accessories}],
            "children": objects})
    return looks


def main():
    write_json("Configs/DatabaseConfig.json", {
        "type": "DatabaseConfig",
        "_about": "The item catalogue: weapons with their four upgrade levels and skins, and outfits. Prices fit the "
                  "level prizes: a first skin after about three wins, the last weapon after about forty. "
                  "Written by game/economy/tools/make_store_content.py.",
        "database": catalogue()})
    write_json("Configs/StoreTokens.json", tokens())
    write_json("Scenes/Parts/Store.json", {
        "name": "StoreController",
        "_about": "The scene's store component with the progress track: a reward every few won levels over the first "
                  "forty. Written by game/economy/tools/make_store_content.py.",
        "components": [{"type": "StoreController", "progressDataList": {"progressData": track()}}]})
    atlas = []
    for w in WEAPONS:
        for s in w["skins"]:
            write_json("Weapons/%s.json" % s["skinName"], weapon_model(w, s))
            cv = weapon_picture(w, s)
            write_png("Sprites/Store/%s.png" % s["skinName"], cv.w, cv.h, cv.px)
            cv = scope_picture(w, s)
            write_png("Scopes/%s.png" % s["skinName"], cv.w, cv.h, cv.px)
            atlas.append("Sprites/Store/" + s["skinName"])
    for o in OUTFITS:
        cv = outfit_picture(o)
        write_png("Sprites/Store/%s.png" % outfit_sprite(o), cv.w, cv.h, cv.px)
        atlas.append("Sprites/Store/" + outfit_sprite(o))
    write_json("Sprites/Store/StoreAtlas.json", {"type": "SpriteAtlas", "sprites": atlas})
    write_json("Characters/Outfits.json", {
        "name": "Outfits",
        "_about": "Every outfit's look: a CustomizationData per outfit id with its accessories, attached to the rig's "
                  "bones when worn. Copied under the character model. Written by make_store_content.py.",
        "children": customization()})


if __name__ == "__main__":
    main()
