#!/usr/bin/env python3
"""Writes the store screen: the "Store" panel (Scenes/Parts/StorePanel), its
list items, the preview studio (Scenes/Parts/StoreStage) and the few pictures
of its own (tabs, coin, the missing-picture placeholder).

    python3 game/store/tools/make_store_panel.py

The panel's regions (preview, lists, details) are placed at run time for
portrait or landscape screens; the sizes here are the portrait ones.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "economy", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "ui", "tools"))
import content_files  # noqa: E402  (the economy's generator shares it)
import ui_parts  # noqa: E402
from content_files import write_json  # noqa: E402
from ui_parts import image, node, rect  # noqa: E402

INK = "#141820"
PAPER = "#F2E8D5"
CARD = "#1B2330"
ORANGE = "#F28C28"


# ----------------------------------------------------------------- JSON helpers

def stretch(l=0, b=0, r=0, t=0):
    return rect((0, 0), (1, 1), ((l - r) / 2, (b - t) / 2), (-(l + r), -(b + t)))


def text(value, size=48, colour=PAPER, align=4, bold=True):
    return ui_parts.text(value, size, colour, align, bold, min_size=14)


def label(value, size=50, colour=INK, oid=None, inset=(30, 18)):
    return node("Label", [stretch(inset[0], inset[1], inset[0], inset[1]), text(value, size, colour)], oid=oid)


def button(name, oid, colour, caption, size=(560, 140), pos=(0, 70), amin=(0.5, 0), caption_colour=INK, extra=None,
           children=None):
    kids = [label(caption, colour=caption_colour)] + (children or [])
    comps = [rect(amin, None, pos, size), image(colour, "Sprites/Ui/Button", True), {"type": "UiButton"}]
    if extra:
        comps += extra
    return node(name, comps, kids, oid=oid)


# ----------------------------------------------------------------- pieces

def top_bar():
    return node("TopBar", [rect((0, 1), (1, 1), (0, -85), (0, 170)), image("#0F141CEE")], [
        node("Back", [rect((0, 0.5), None, (150, 0), (240, 110)), image(ORANGE, "Sprites/Ui/Button", True),
                      {"type": "UiButton"}, {"type": "UiAction", "action": 1, "argument": ""}],
             [label("BACK", 46)]),
        node("Title", [rect((0.5, 0.5), None, (-20, 0), (400, 110)), text("WEAPONS", 72)], oid="title"),
        node("Balance", [rect((1, 0.5), None, (-190, 0), (320, 100)), image("#00000066", "Sprites/Ui/Pill")], [
            node("Coin", [rect((0, 0.5), None, (52, 0), (70, 70)), image("#FFFFFF", "Sprites/Store/Coin")]),
            node("Amount", [rect((0, 0), (1, 1), (40, 0), (-110, -20)), text("0", 52, "#FFD45A", 5)], oid="money"),
        ]),
    ])


def tabs():
    kids = []
    for k, caption in enumerate(["WEAPONS", "SKINS", "OUTFITS"]):
        kids.append(node("Tab" + str(k), [rect((0.5, 0.5), None, ((k - 1) * 330, 0), (310, 100)),
                                          image("#FFFFFF", "Sprites/Store/TabOff", True), {"type": "UiButton"}],
                         [label(caption, 40, PAPER)], oid="tab%d" % k))
    return node("Tabs", [rect((0, 1), (1, 1), (0, -230), (0, 120))], kids)


def preview():
    return node("Preview", [stretch(40, 900, 40, 300), image("#FFFFFF00")], [
        node("Frame", [stretch(-6, -6, -6, -6), image("#FFFFFF18", "Sprites/Ui/Card")]),
        node("RotationArea", [stretch(), image("#FFFFFF00", None, True),
                              {"type": "WeaponRotationControl", "initRotation": [0, 90, 0]}], [
            node("Hint", [rect((0.5, 0), None, (0, 40), (600, 60)), text("drag to turn", 34, "#9AA5B4", 4, False)]),
        ], oid="rotation"),
    ], oid="preview")


def item_list(kind, controller, item_template, width, height):
    prefix = kind
    return node("List", [stretch(0, 580, 0, 1040)], [
        node("Viewport", [stretch(110, 0, 110, 0), image("#0B0F1580", None, True), {"type": "UiMask"},
                          {"type": "ScrollSnap", "content": prefix + "Content", "panelSpacing": width}], [
            node("Content", [rect((0.5, 0.5), None, (0, 0), (width, height))], oid=prefix + "Content"),
        ], oid=prefix + "Viewport"),
        node("Prev", [rect((0, 0.5), None, (55, 0), (90, 140)), image("#2B3442", "Sprites/Ui/Button", True),
                      {"type": "UiButton"}, {"type": "StoreListArrow", "scrollSnap": prefix + "Viewport", "step": -1}],
             [label("<", 60, PAPER, inset=(4, 4))]),
        node("Next", [rect((1, 0.5), None, (-55, 0), (90, 140)), image("#2B3442", "Sprites/Ui/Button", True),
                      {"type": "UiButton"}, {"type": "StoreListArrow", "scrollSnap": prefix + "Viewport", "step": 1}],
             [label(">", 60, PAPER, inset=(4, 4))]),
    ], oid=prefix + "List")


def action_buttons(prefix, with_upgrade):
    spec = [("Buy", "#5BC15B", "0"), ("Select", "#3E8FE0", "SELECT"), ("Selected", "#3A4250", "IN USE"),
            ("Progress", "#3A4250", "unlock at level"), ("Daily", "#3A4250", "unlock at day"),
            ("Rewarded", "#9B59D6", "WATCH AD")]
    out = []
    for name, colour, caption in spec:
        extra_children = None
        if name == "Buy":
            extra_children = [node("Coin", [rect((0, 0.5), None, (60, 0), (64, 64)), image("#FFFFFF", "Sprites/Store/Coin")])]
        caption_colour = PAPER if colour in ("#3A4250", "#3E8FE0", "#9B59D6") else INK
        out.append(button(name, prefix + name, colour, caption, caption_colour=caption_colour, children=extra_children))
    if with_upgrade:
        out.append(node("Upgrade", [rect((0.5, 0), None, (0, 70), (560, 140)), image(ORANGE, "Sprites/Ui/Button", True),
                                    {"type": "UiButton"}], [
            node("Label", [rect((0, 0), (0.62, 1), (10, 0), (-20, -30)), text("UPGRADE", 46, INK)]),
            node("Coin", [rect((0.62, 0.5), None, (10, 0), (56, 56)), image("#FFFFFF", "Sprites/Store/Coin")]),
            node("Price", [rect((0.62, 0), (1, 1), (50, 0), (-110, -30)), text("0", 46, INK, 3)], oid=prefix + "Price"),
        ], oid=prefix + "Upgrade"))
    for b in out:
        b["active"] = False
    return out


def stat_row(k, caption, stat):
    y = -60 - k * 68
    bar_w = 560
    fill = {"imageType": 1, "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0.5}
    return node("Stat" + caption, [rect((0.5, 1), None, (0, y), (940, 56))], [
        node("Caption", [rect((0, 0.5), None, (150, 0), (280, 56)), text(caption, 36, "#9AA5B4", 3)]),
        node("Track", [rect((0, 0.5), None, (320 + bar_w / 2, 0), (bar_w, 30)), image("#0B0F15", "Sprites/Ui/Bar")], [
            node("Green", [stretch(), image("#58D36A", "Sprites/Ui/Bar", **fill)], oid=stat + "Green"),
            node("Red", [stretch(), image("#E0504A", "Sprites/Ui/Bar", **fill)], oid=stat + "Red"),
            node("Orange", [stretch(), image(ORANGE, "Sprites/Ui/Bar", **fill)], oid=stat + "Orange"),
            node("Dashed", [rect((0, 0.5), None, (0, 0), (272.2, 40), (0, 0.5)), image("#FFFFFFAA", "Sprites/Store/Dashed")],
                 oid=stat + "Dashed") if stat != "damage" else None,
        ] if stat != "damage" else [
            node("Green", [stretch(), image("#58D36A", "Sprites/Ui/Bar", **fill)], oid=stat + "Green"),
            node("Red", [stretch(), image("#E0504A", "Sprites/Ui/Bar", **fill)], oid=stat + "Red"),
            node("Orange", [stretch(), image(ORANGE, "Sprites/Ui/Bar", **fill)], oid=stat + "Orange"),
        ]),
    ])


def weapon_page():
    stats = [stat_row(0, "ZOOM", "zoom"), stat_row(1, "AMMO", "ammo"), stat_row(2, "STABILITY", "stability"),
             stat_row(3, "DAMAGE", "damage")]
    details = node("Details", [stretch(30, 20, 30, 1360), image(CARD + "E6", "Sprites/Ui/Card"),
                               {"type": "WeaponUpgradeController",
                                "zoomGreenImage": "zoomGreen", "zoomOrangeImage": "zoomOrange", "zoomRedImage": "zoomRed",
                                "zoomDashedImage": "zoomDashed", "ammoGreenImage": "ammoGreen",
                                "ammoOrangeImage": "ammoOrange", "ammoRedImage": "ammoRed", "ammoDashedImage": "ammoDashed",
                                "stabilityGreenImage": "stabilityGreen", "stabilityOrangeImage": "stabilityOrange",
                                "stabilityRedImage": "stabilityRed", "stabilityDashedImage": "stabilityDashed",
                                "damageGreenImage": "damageGreen", "damageOrangeImage": "damageOrange",
                                "damageRedImage": "damageRed", "maxWidthForDashed": 560},
                               {"type": "WeaponStatsController", "weaponImage": "weaponPicture", "weaponName": "weaponName",
                                "weaponUpgradeController": "weaponDetails", "upgradePriceTextMesh": "wPrice",
                                "buyButton": "wBuy", "selectButton": "wSelect", "selectedButton": "wSelected",
                                "progressButton": "wProgress", "dailyButton": "wDaily", "rewardedButton": "wRewarded",
                                "upgradeButton": "wUpgrade"}],
                   stats + action_buttons("w", True), oid="weaponDetails")
    hero = node("Hero", [stretch(40, 900, 40, 300)], [
        node("Picture", [stretch(20, 90, 20, 20), image("#FFFFFF", None, False, preserveAspect=True)], oid="weaponPicture"),
        node("Name", [rect((0.5, 0), None, (0, 50), (800, 90)), text("", 64)], oid="weaponName"),
    ])
    return node("WeaponPage", [stretch(), {"type": "WeaponStoreContent", "weaponStatsController": "weaponDetails",
                                           "weaponImageController": "wList"}],
                [hero, item_list("w", "WeaponImageController", "Scenes/Parts/StoreItem", 408.63, 319.24), details],
                oid="pageWeapons")


def simple_details(prefix, controller):
    comps = [stretch(30, 20, 30, 1360), image(CARD + "E6", "Sprites/Ui/Card"),
             dict({"type": controller, "skinImage": prefix + "Picture", "skinNameText": prefix + "Name"},
                  **{k + "Button": prefix + k.capitalize() for k in ("buy", "select", "selected", "progress", "daily",
                                                                      "rewarded")})]
    kids = [node("Picture", [rect((0, 1), None, (150, -130), (220, 190)), image("#FFFFFF", None, False, preserveAspect=True)],
                 oid=prefix + "Picture"),
            node("Name", [rect((0, 1), (1, 1), (140, -130), (-340, 110)), text("", 60, PAPER, 3)], oid=prefix + "Name")]
    return node("Details", comps, kids + action_buttons(prefix, False), oid=prefix + "Details")


def skin_page():
    return node("SkinPage", [stretch(), {"type": "WeaponSkinsStoreContent", "skinStatsController": "sDetails",
                                         "skinImageController": "sList"}],
                [item_list("s", "SkinImageController", "Scenes/Parts/StoreItem", 408.63, 319.24),
                 simple_details("s", "SkinStatsController")], oid="pageSkins", active=False)


def outfit_page():
    return node("OutfitPage", [stretch(), {"type": "OutfitStoreContent", "outfitStatsController": "oDetails",
                                           "outfitImageController": "oList"}],
                [item_list("o", "OutfitImageController", "Scenes/Parts/StoreOutfitItem", 230, 230),
                 simple_details("o", "OutfitStatsController")], oid="pageOutfits", active=False)


def panel():
    pages = [weapon_page(), skin_page(), outfit_page()]
    # The list controllers sit on the list nodes.
    controllers = {"w": ("WeaponImageController", "Scenes/Parts/StoreItem", 408.63, 319.24),
                   "s": ("SkinImageController", "Scenes/Parts/StoreItem", 408.63, 319.24),
                   "o": ("OutfitImageController", "Scenes/Parts/StoreOutfitItem", 230, 230)}
    for page in pages:
        for child in page["children"]:
            if child.get("name") == "List":
                prefix = child["id"][0]
                kind, tmpl, w, h = controllers[prefix]
                child["components"].append({"type": kind, "itemTemplate": tmpl, "scrollSnap": prefix + "Viewport",
                                            "panelWidth": w, "panelHeight": h})
    return {
        "name": "StorePanel",
        "_about": "The store: weapons, skins and outfits with lists, details and a 3D preview. Written by "
                  "game/store/tools/make_store_panel.py.",
        "components": [stretch(), {"type": "StorePanel", "panelName": "Store",
                                   "buttons": ["tab0", "tab1", "tab2"],
                                   "pages": ["pageWeapons", "pageSkins", "pageOutfits"],
                                   "titleTextMesh": "title", "titleNames": ["WEAPONS", "SKINS", "OUTFITS"],
                                   "selectedImageName": "Sprites/Store/TabOn", "unselectedImageName": "Sprites/Store/TabOff",
                                   "currencyTextMesh": "money", "characterModelPanel": "preview",
                                   "weaponRotationControl": "rotation", "weaponStoreContent": "pageWeapons",
                                   "weaponSkinStoreContent": "pageSkins", "outfitStoreContent": "pageOutfits"}],
        # The blocker keeps touches off whatever lies behind the store.
        "children": [node("Blocker", [stretch(), image("#00000000", None, True)]), preview()] + pages + [top_bar(), tabs()],
    }


def list_item(name, w, h, picture_inset):
    return {"name": name,
            "_about": "One panel of a store list: the item's picture and name. Written by make_store_panel.py.",
            "components": [rect((0.5, 0.5), None, (0, 0), (w, h))],
            "children": [
                node("Card", [stretch(12, 12, 12, 12), image("#26303F", "Sprites/Ui/Card")]),
                node("Picture", [stretch(picture_inset, 70, picture_inset, 24),
                                 image("#FFFFFF", None, False, preserveAspect=True)]),
                node("Name", [rect((0, 0), (1, 0), (0, 46), (-30, 60)), text("", 38, PAPER)]),
            ]}


def stage():
    return {"name": "StoreStage",
            "_about": "The store's preview studio, far below every level: the character and weapon previews on layer 18, "
                      "a camera that draws only them into the preview area and one that blanks the level behind "
                      "the store. Written by make_store_panel.py.",
            "position": [0, -3000, 0],
            "components": [],
            "children": [
                {"name": "BackdropCamera", "components": [
                    {"type": "Camera", "depth": 50, "clearFlags": 2, "backgroundColor": "#10151D", "cullingMask": 0}]},
                {"name": "PreviewCamera", "position": [0, 0.95, -3.4], "components": [
                    {"type": "Camera", "depth": 51, "clearFlags": 2, "backgroundColor": "#1E2836", "cullingMask": 262144,
                     "fieldOfView": 34, "nearClipPlane": 0.1, "farClipPlane": 30}]},
                {"name": "Floor", "position": [0, -0.02, 0], "scale": [3.2, 0.04, 3.2], "components": [
                    {"type": "MeshRenderer", "primitive": 4, "material": {"color": "#2C3A4C"}}]},
                {"name": "CharacterModel", "components": []},
                {"name": "WeaponHolder", "position": [0, 0.95, -1.1], "components": []},
            ]}


# ----------------------------------------------------------------- pictures

# A picture drawn by `pixel(x, y)` (at pixel centres) returning RGBA.
def write_png(path, w, h, pixel):
    content_files.write_png(path, w, h, b"".join(bytes(pixel(x + 0.5, y + 0.5)) for y in range(h) for x in range(w)))


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


def pill(w, h, fill, edge):
    r = h / 2 - 2

    def px(x, y):
        qx = max(abs(x - w / 2) - (w / 2 - r - 2), 0)
        d = math.hypot(qx, y - h / 2) - r
        a = cover(d)
        inner = cover(d + 5)
        c = [int(edge[i] + (fill[i] - edge[i]) * inner) for i in range(3)]
        return (*c, int(255 * a))
    return px


def coin(x, y, s=64):
    d = math.hypot(x - s / 2, y - s / 2)
    a = cover(d - (s / 2 - 2))
    ring = cover(abs(d - (s / 2 - 9)) - 2.5)
    gold = (255, 204, 64)
    dark = (196, 132, 22)
    c = [int(gold[i] * (1 - ring) + dark[i] * ring) for i in range(3)]
    # a star-ish notch in the middle
    if abs(x - s / 2) < 4 and abs(y - s / 2) < 13 or abs(y - s / 2) < 4 and abs(x - s / 2) < 13:
        c = list(dark)
    return (*c, int(255 * a))


def dashed(x, y, w=256, h=40):
    edge = x < 3 or x > w - 3 or y < 3 or y > h - 3
    on = (int(x) // 12 + int(y) // 12) % 2 == 0 if (x < 3 or x > w - 3) else (int(x) // 12) % 2 == 0
    return (255, 255, 255, 255 if edge and on else 0)


def missing(x, y, s=128):
    d = max(abs(x - s / 2), abs(y - s / 2)) - (s / 2 - 6)
    a = cover(d)
    q = math.hypot(x - s / 2, y - s / 2 - 10)
    mark = cover(abs(q - 22) - 5) if y > s / 2 - 4 else 0
    mark = max(mark, cover(math.hypot(x - s / 2, y - s / 2 + 34) - 6))
    g = int(90 + 120 * mark)
    return (g, g, g + 10, int(255 * a))


def main():
    write_json("Scenes/Parts/StorePanel.json", panel())
    write_json("Scenes/Parts/StoreItem.json", list_item("StoreItem", 408.63, 319.24, 24))
    write_json("Scenes/Parts/StoreOutfitItem.json", list_item("StoreOutfitItem", 230, 230, 30))
    write_json("Scenes/Parts/StoreStage.json", stage())
    write_png("Sprites/Store/TabOn.png", 256, 84, pill(256, 84, (242, 140, 40), (255, 190, 110)))
    write_png("Sprites/Store/TabOff.png", 256, 84, pill(256, 84, (43, 52, 66), (70, 82, 100)))
    write_png("Sprites/Store/Coin.png", 64, 64, coin)
    write_png("Sprites/Store/Dashed.png", 256, 40, dashed)
    write_png("Sprites/Store/Missing.png", 128, 128, missing)


if __name__ == "__main__":
    main()
