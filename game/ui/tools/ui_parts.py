"""Builds the UI pieces of scene parts (rects, images, texts, objects) and
writes a part under content/Scenes/Parts. Shared by the generators of the
menu, game-over, store and progression screens, so that every screen writes
its components with the same fields in the same order."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "economy", "tools"))
from content_files import write_json  # noqa: E402

CREAM = "#F2E8D5"


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    """Anchored at `amin` alone unless `amax` is given."""
    return {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(color="#FFFFFF", sprite=None, raycast=False, **extra):
    c = {"type": "UiImage", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


def text(value, size, color=CREAM, align=4, bold=False, best_fit=True, min_size=16, **extra):
    c = {"type": "UiText", "text": value, "fontSize": size, "color": color, "alignment": align, "bold": bold,
         "bestFit": best_fit, "minFontSize": min_size, "raycastTarget": False}
    c.update(extra)
    return c


def node(name, components, children=None, oid=None, active=None, active_last=False):
    """A scene object; `active` is written only when given, before the children
    or, with `active_last`, after them (the menu and progression parts have it
    there, and regenerating must leave their files as they are)."""
    n = {"name": name, "components": components}
    if oid:
        n["id"] = oid
    if active is not None and not active_last:
        n["active"] = active
    if children:
        n["children"] = children
    if active is not None and active_last:
        n["active"] = active
    return n


def label(name, r, value, size=40, color=CREAM, align=4, bold=False, oid=None):
    """An object that is only a text in `r`."""
    return node(name, [r, text(value, size, color, align, bold)], oid=oid)


def write_part(name, root, ensure_ascii=True):
    write_json(os.path.join("Scenes", "Parts", name + ".json"), root, ensure_ascii)
