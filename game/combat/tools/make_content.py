#!/usr/bin/env python3
"""Writes the enemy, civilian, prop and effect templates of the combat content.

The rigs are jointed humanoids of primitives with the engine's standard bone
names; every limb with a body has a kinematic rigid body, a collider and a
character joint to its parent limb, so the ragdoll takes over at death.
Run from the repository root: python3 game/combat/tools/make_content.py
With --check it writes nothing and fails when a shipped file differs from what it would write.
"""
import json
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "content")
CHECK = "--check" in sys.argv[1:]
OUT = {}  # path -> bytes this run would write


def emit(path, data):
    OUT[path] = data
    if CHECK:
        return
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def write(path, data):
    emit(path, (json.dumps(data, indent=1) + "\n").encode())


def read(path):
    """A file this run wrote earlier."""
    return json.loads(OUT[path])


def check():
    stale = []
    for path, data in sorted(OUT.items()):
        try:
            with open(os.path.join(ROOT, path), "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            stale.append(path)
    for path in stale:
        print("content/%s: differs from what make_content.py writes" % path)
    return 1 if stale else 0


def mat(color, **kw):
    m = {"color": color}
    m.update(kw)
    return m


def mesh(name, primitive, pos, scale, color, **kw):
    # primitives: 1 box, 2 sphere, 3 capsule, 4 cylinder, 5 plane, 6 quad
    return {"name": name, "position": pos, "scale": scale,
            "components": [{"type": "MeshRenderer", "primitive": primitive, "material": mat(color, **kw)}]}


# Surface detail patterns the renderer draws on a material.
FABRIC, SKIN = 6, 8
IGNORE_RAYCAST = 2  # the layer the shot and sight rays skip

# The mark every enemy wears and no civilian does: a red brighter than the levels' own (containers,
# barrels, brick), glowing a little so it still reads in shadow and on night levels.
MARK, MARK_GLOW = "#E0302A", "#8C1810"

# The head's collision: the hit sphere the shots meet, and round it a slightly larger sphere on the
# ignore-raycast layer that only what the ragdoll lies on meets, so the face never dips into it.
# Every collider costs each physics query a little, so the face keeps inside that one sphere and
# only a hat or hair that stands out of it gets a shape of its own (give_rest_shape).
HEAD_CENTRE, HEAD_HIT, HEAD_REST = (0.0, 0.11, 0.0), 0.12, 0.13


def marked(color=MARK):
    return {"emission": MARK_GLOW} if color == MARK else {}

# Bone layout of a 1.8 unit figure (arms hanging, identity rotations).
UL, LL, UA, LA = 0.45, 0.43, 0.30, 0.27


def limb(name, pos, *, body=None, part=None, joint=None, shape=None, visual=None, children=(), tag="Enemy",
         owner=None, mass=3.0, pad=None):
    obj = {"name": name, "id": name, "tag": tag, "position": pos, "components": [], "children": list(children)}
    if pad:
        # Hands and feet ride on their limb's body so a ragdoll's ends rest on what it falls onto;
        # shots and sight lines pass through them.
        size, center = pad
        obj["layer"] = IGNORE_RAYCAST
        obj["components"].append({"type": "BoxCollider", "size": size, "center": center})
    if shape:
        kind, a, b, center = shape
        if kind == "box":
            obj["components"].append({"type": "BoxCollider", "size": a, "center": center})
        elif kind == "sphere":
            obj["components"].append({"type": "SphereCollider", "radius": a, "center": center})
        else:
            obj["components"].append({"type": "CapsuleCollider", "radius": a, "height": b, "direction": 1, "center": center})
        obj["components"].append({"type": "Rigidbody", "mass": mass, "isKinematic": True})
        if joint:
            obj["components"].append({"type": "CharacterJoint", "connectedBody": joint, "axis": [1, 0, 0],
                                      "swingAxis": [0, 0, 1], "lowTwistLimit": -30, "highTwistLimit": 30,
                                      "swing1Limit": 40, "swing2Limit": 30})
        if part is not None and owner:
            obj["components"].append({"type": "EnemyHit", "enemyController": owner, "bodyPart": part})
    if visual:
        obj["children"] = visual + obj["children"]
    return obj


def face(skin):
    """Eyes with brows, nose, ears and mouth on the +Z side of a 0.22 x 0.24 head centred 0.11 up."""
    def shade(c, k):
        r, g, b = (int(c[i:i + 2], 16) for i in (1, 3, 5))
        return "#%02X%02X%02X" % (int(r * k), int(g * k * 0.92), int(b * k * 0.9))
    out = []
    for s in (-1, 1):
        x = s * 0.045
        out += [mesh("Eye", 2, [x, 0.13, 0.1], [0.034, 0.028, 0.02], "#F2F2EE"),
                mesh("Pupil", 2, [x, 0.13, 0.11], [0.017, 0.019, 0.01], "#141416"),
                mesh("Brow", 1, [x, 0.16, 0.088], [0.046, 0.01, 0.012], "#2E2119"),  # inside the rest sphere
                mesh("Ear", 2, [s * 0.11, 0.115, 0], [0.025, 0.055, 0.04], shade(skin, 0.85), detail=SKIN)]
    out += [mesh("Nose", 1, [0, 0.1, 0.112], [0.024, 0.04, 0.024], shade(skin, 0.85), detail=SKIN),
            mesh("Mouth", 1, [0, 0.06, 0.101], [0.06, 0.009, 0.012], "#6E3430")]
    return out


def _surface(primitive, n=12):
    """Points on a primitive's surface in its own unit frame (box 1, sphere 1 across, cylinder 1 x 2 x 1)."""
    import math
    pts = []
    for i in range(n + 1):
        for j in range(2 * n):
            a, b = math.pi * i / n, math.pi * j / n
            x, y, z = math.sin(a) * math.cos(b), math.cos(a), math.sin(a) * math.sin(b)
            if primitive == 2:
                pts.append((0.5 * x, 0.5 * y, 0.5 * z))
            elif primitive == 4:
                pts += [(0.5 * math.cos(b), 1.0, 0.5 * math.sin(b)), (0.5 * math.cos(b), -1.0, 0.5 * math.sin(b))]
    if primitive == 1:
        pts = [(sx * 0.5, sy * 0.5, sz * 0.5) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    return pts


def give_rest_shape(part, tag, at=(0.0, 0.0, 0.0), scale=(1.0, 1.0, 1.0)):
    """A drawn part that stands out of the head's rest sphere gets a shape of its own on the ignore-raycast
    layer, so the ragdoll's face and hat rest on what it falls onto. Parts on an unshaped part are looked
    at too."""
    import math
    s = [scale[i] * part.get("scale", [1, 1, 1])[i] for i in range(3)]
    p = [at[i] + scale[i] * part.get("position", [0, 0, 0])[i] for i in range(3)]
    renderer = next((c for c in part.get("components", []) if c["type"] == "MeshRenderer"), None)
    if renderer:
        prim = renderer["primitive"]
        far = max(math.dist([p[i] + s[i] * q[i] for i in range(3)], HEAD_CENTRE) for q in _surface(prim))
        if far > HEAD_REST:
            part["layer"] = IGNORE_RAYCAST
            part["tag"] = tag
            # A box's own box, a cylinder's or an ellipsoid's bounds: box against box is the cheapest
            # contact there is, and an awake ragdoll meets its ground every step.
            shape = {"type": "BoxCollider", "size": [1, 2, 1]} if prim == 4 else {"type": "BoxCollider"}
            shape["enabled"] = False  # on when the figure goes limp (SwitchOnRestShapes)
            part["components"].append(shape)
            shaped = True
        else:
            shaped = False
    else:
        shaped = False
    for child in part.get("children", []):
        # A band on a hat rides on the hat's shape: its few millimetres more are within the contact's slack.
        if not shaped:
            give_rest_shape(child, tag, p, s)


def humanoid(skin, shirt, pants, *, owner=None, tag="Enemy", hand_r=(), head_extra=(), scale=1.0, marks=False):
    HEAD, BODY, ARM, LEG = 0, 1, 2, 3
    th = 0.11
    # Enemies: a band round each upper arm and one round the chest, just outside the limbs' shapes.
    armband = [mesh("Armband", 4, [0, -0.08, 0], [th * 1.1, 0.045, th * 1.1], MARK, **marked())] if marks else []
    chestband = [mesh("ChestBand", 1, [0, 0.18, 0], [0.392, 0.1, 0.232], MARK, **marked())] if marks else []

    def arm(side):
        s = -1 if side == "L" else 1
        hand = limb("hand." + side, [0, -LA, 0], visual=[mesh("HandMesh", 1, [0, -0.05, 0], [0.05, 0.1, 0.09], skin)],
                    children=list(hand_r) if side == "R" else [], tag=tag, pad=([0.05, 0.1, 0.09], [0, -0.05, 0]))
        lower = limb("lowerArm." + side, [0, -UA, 0], part=ARM, joint="upperArm." + side,
                     shape=("capsule", th * 0.45, LA, [0, -LA / 2, 0]),
                     visual=[mesh("Mesh", 3, [0, -LA / 2, 0], [th * 0.9, LA / 2, th * 0.9], skin, detail=SKIN)],
                     children=[hand], tag=tag, owner=owner, mass=1.5)
        upper = limb("upperArm." + side, [s * 0.21, 0.24, 0], part=ARM, joint="chest",
                     shape=("capsule", th * 0.5, UA, [0, -UA / 2, 0]),
                     visual=[mesh("Mesh", 3, [0, -UA / 2, 0], [th, UA / 2, th], shirt, detail=FABRIC)] + armband,
                     children=[lower], tag=tag, owner=owner, mass=2)
        return upper

    def leg(side):
        s = -1 if side == "L" else 1
        foot = limb("foot." + side, [0, -LL, 0], visual=[mesh("FootMesh", 1, [0, -0.035, 0.06], [0.1, 0.07, 0.25], "#2B2320")],
                    tag=tag, pad=([0.1, 0.07, 0.25], [0, -0.035, 0.06]))
        lower = limb("lowerLeg." + side, [0, -UL, 0], part=LEG, joint="upperLeg." + side,
                     shape=("capsule", th * 0.6, LL, [0, -LL / 2, 0]),
                     visual=[mesh("Mesh", 3, [0, -LL / 2, 0], [th * 1.1, LL / 2, th * 1.1], pants, detail=FABRIC)],
                     children=[foot], tag=tag, owner=owner, mass=3)
        upper = limb("upperLeg." + side, [s * 0.13, -0.04, 0], part=LEG, joint="hips",
                     shape=("capsule", th * 0.7, UL, [0, -UL / 2, 0]),
                     visual=[mesh("Mesh", 3, [0, -UL / 2, 0], [th * 1.3, UL / 2, th * 1.3], pants, detail=FABRIC)],
                     children=[lower], tag=tag, owner=owner, mass=5)
        return upper

    drawn = [mesh("Mesh", 2, [0, 0.11, 0], [0.22, 0.24, 0.22], skin, detail=SKIN)] + face(skin) + list(head_extra)
    rest = {"name": "HeadRest", "tag": tag, "layer": IGNORE_RAYCAST,
            "components": [{"type": "SphereCollider", "radius": HEAD_REST, "center": list(HEAD_CENTRE), "enabled": False}]}
    for part in drawn:
        give_rest_shape(part, tag)
    head = limb("head", [0, 0.08, 0], part=HEAD, joint="chest", shape=("sphere", HEAD_HIT, 0, list(HEAD_CENTRE)),
                visual=drawn + [rest], tag=tag, owner=owner, mass=3)
    neck = limb("neck", [0, 0.28, 0], visual=[mesh("Mesh", 4, [0, 0.04, 0], [0.08, 0.04, 0.08], skin, detail=SKIN)],
                children=[head], tag=tag)
    chest = limb("chest", [0, 0.2, 0], part=BODY, joint="hips", shape=("box", [0.38, 0.3, 0.22], 0, [0, 0.14, 0]),
                 visual=[mesh("Mesh", 1, [0, 0.13, 0], [0.38, 0.26, 0.22], shirt, detail=FABRIC)] + chestband,
                 children=[neck, arm("L"), arm("R")], tag=tag, owner=owner, mass=10)
    spine = limb("spine", [0, 0.1, 0], visual=[mesh("Mesh", 1, [0, 0.1, 0], [0.3, 0.2, 0.18], shirt, detail=FABRIC)],
                 children=[chest], tag=tag)
    hips = limb("hips", [0, 0.99, 0], part=BODY, shape=("box", [0.37, 0.2, 0.2], 0, [0, 0, 0]),
                visual=[mesh("Mesh", 1, [0, 0, 0], [0.37, 0.16, 0.2], pants, detail=FABRIC)],
                children=[spine, leg("L"), leg("R")], tag=tag, owner=owner, mass=12)
    return hips


def rifle(name, length=0.9):
    return {"name": name, "id": name, "tag": "Enemy", "position": [0, -0.08, 0.05], "rotation": [90, 0, 0], "children": [
        mesh("Stock", 1, [0, 0, 0], [0.06, 0.1, 0.25], "#3A2A1C"),
        mesh("Barrel", 1, [0, 0, length * 0.45], [0.04, 0.05, length * 0.7], "#222428"),
        {"name": "Muzzle", "id": name + "_Muzzle", "position": [0, 0, length * 0.82]}]}


def pistol(name):
    return {"name": name, "id": name, "tag": "Enemy", "position": [0, -0.08, 0.05], "rotation": [90, 0, 0], "children": [
        mesh("Grip", 1, [0, -0.05, 0], [0.04, 0.1, 0.05], "#202020"),
        mesh("Slide", 1, [0, 0, 0.07], [0.04, 0.05, 0.2], "#303236"),
        {"name": "Muzzle", "id": name + "_Muzzle", "position": [0, 0, 0.18]}]}


def audio_child(name):
    return {"name": name, "id": name, "components": [{"type": "AudioSource", "playOnAwake": False}]}


def outfit(name, pos, parts):
    return {"name": name, "id": name, "position": pos, "children": [mesh(*p) for p in parts]}


def boss_outfits():
    """The boss's looks: each one has a mark in his orange so he reads apart from his men."""
    dark, orange = "#1A1A1E", "#E88A2A"
    return [
        outfit("Outfit_Fedora", [0, 0.2, 0], [
            ("Brim", 4, [0, 0, 0], [0.36, 0.02, 0.36], dark),
            ("Crown", 4, [0, 0.07, 0], [0.22, 0.12, 0.22], dark),
            ("Band", 4, [0, 0.03, 0], [0.225, 0.03, 0.225], orange)]),
        outfit("Outfit_Shades", [0, 0.14, 0.11], [
            ("LensL", 1, [-0.045, 0, 0], [0.07, 0.035, 0.02], orange),
            ("LensR", 1, [0.045, 0, 0], [0.07, 0.035, 0.02], orange),
            ("Bridge", 1, [0, 0.005, 0], [0.03, 0.01, 0.02], dark)]),
        outfit("Outfit_OfficerCap", [0, 0.22, 0], [
            ("Top", 4, [0, 0.02, 0], [0.28, 0.06, 0.28], "#3E4A2E"),
            ("Peak", 1, [0, -0.02, 0.12], [0.18, 0.02, 0.1], dark),
            ("Badge", 1, [0, 0.02, 0.14], [0.04, 0.04, 0.01], orange),
            ("Scar", 1, [0.06, -0.09, 0.115], [0.012, 0.08, 0.01], orange)]),
        outfit("Outfit_FurHat", [0, 0.22, 0], [
            ("Fur", 4, [0, 0.03, 0], [0.27, 0.12, 0.27], "#6E6A66"),
            ("Flap", 1, [0, -0.04, 0.125], [0.24, 0.05, 0.03], "#5A5652"),
            ("EyePatch", 1, [0.045, -0.08, 0.115], [0.05, 0.04, 0.012], orange),
            ("Strap", 1, [0, -0.06, 0.118], [0.2, 0.012, 0.01], dark)]),
    ]


def enemy(name, *, shirt, pants, weapon, boss=False, idle=0, cover=0, height_scale=1.0):
    weapons = [weapon]
    hats = [mesh("Outfit_Beret", 4, [0, 0.22, 0], [0.25, 0.03, 0.25], "#4B5320"),
            mesh("Outfit_Cap", 1, [0, 0.22, 0.03], [0.24, 0.06, 0.28], "#1E1E1E")]
    # The mark again, round the hat: what shows of a man behind cover.
    hats[0]["children"] = [mesh("HatBand", 4, [0, -0.45, 0], [1.02, 0.55, 1.02], MARK, **marked())]
    hats[1]["children"] = [mesh("HatBand", 1, [0, -0.25, 0], [1.03, 0.5, 1.02], MARK, **marked())]
    for i, h in enumerate(hats):
        h["id"] = h["name"]
    if boss:
        hats += boss_outfits()
    rig = humanoid("#C8996E", shirt, pants, owner="root", hand_r=weapons, head_extra=hats, marks=True)
    comps = [
        {"type": "Animator", "controller": "Effects/Animators/Enemy"},
        {"type": "EnemyAnimationController", "animator": "root"},
        {"type": "EnemyAudioController", "headShotClips": ["Audio/Hit"], "normalShotClips": ["Audio/Hit"],
         "ahClips": ["Audio/Pain"], "fireClips": ["Audio/EnemyFire"],
         "hitSource": "HitAudio", "ahSource": "AhAudio", "weaponSource": "WeaponAudio"},
        {"type": "EnemyParticle", "bloodGushParticle": "Effects/BloodGush"},
        {"type": "RagdollController"},
        {"type": "EnemyController", "isBoss": boss, "useOutfit": True, "outfitIndex": 0,
         "outfits": [h["id"] for h in hats], "armed": True, "firstArmedState": True, "dontMove": False,
         "enemyIdleAnimationType": idle, "enemyCoverAnimationType": cover,
         "enemyAudioController": "root", "animationController": "root", "ragdollController": "root",
         "weapons": [w["id"] for w in weapons], "bloodPrefab": "Effects/BloodSplash",
         "skinDecalPrefab": "Effects/SkinDecal", "wallDecal": "Effects/WallSplatter",
         "muzzlePrefab": "Effects/MuzzleFlash", "bulletSpawnPoint": weapons[0]["id"] + "_Muzzle"},
    ]
    if not boss:
        comps += [{"type": "NavMeshAgent", "speed": 1.2, "acceleration": 4, "radius": 0.35, "height": 1.8},
                  {"type": "EnemyPatrolling", "wanderRadius": 3, "wanderTimer": 4}]
    obj = {"name": name, "id": "root", "tag": "Enemy", "components": comps,
           "children": [rig, audio_child("HitAudio"), audio_child("AhAudio"), audio_child("WeaponAudio")]}
    if height_scale != 1.0:
        obj["scale"] = [height_scale] * 3
    write("Characters/%s.json" % name, obj)


def civilian(name, animation, shirt, pants, delay=True):
    outfits = [mesh("Outfit_Hair", 2, [0, 0.2, -0.02], [0.23, 0.12, 0.24], "#3B2616"),
               mesh("Outfit_Hat", 4, [0, 0.23, 0], [0.32, 0.02, 0.32], "#D9C27A")]
    for o in outfits:
        o["id"] = o["name"]
    rig = humanoid("#E0B48C", shirt, pants, owner=None, tag="Untagged", head_extra=outfits)
    obj = {"name": name, "id": "root", "tag": "Civilian", "components": [
        {"type": "Animator", "controller": "Effects/Animators/Civilian"},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "CivilianController", "outfitIndex": 0, "outfits": ["Outfit_Hair", "Outfit_Hat"],
         "startAnimationDelay": delay, "capsuleCollider": "root", "animationName": animation}],
        "children": [rig]}
    write("Characters/%s.json" % name, obj)


def controllers():
    enemy_params = [{"name": n, "type": "bool"} for n in
                    ["Aiming", "Walk", "Cover", "Idle1", "Idle2", "Idle3", "Idle4", "Swim", "Cover1", "Cover2", "Injure"]]
    enemy_params.append({"name": "Dead", "type": "trigger"})
    cond = lambda p, m="If": {"parameter": p, "mode": m}
    write("Effects/Animators/Enemy.json", {
        "parameters": enemy_params, "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Idle2", "clip": "idle", "speed": 0.7},
                   {"name": "Idle3", "clip": "idle", "speed": 1.3}, {"name": "Idle4", "clip": "fear", "speed": 0.5},
                   {"name": "Walk", "clip": "walk"}, {"name": "Swim", "clip": "swim"},
                   {"name": "Cover", "clip": "cover"}, {"name": "Cover2", "clip": "crawl", "speed": 0},
                   {"name": "Aim", "clip": "aim"}, {"name": "Shoot", "clip": "shoot"}, {"name": "Die", "clip": "die", "loop": False}],
        "transitions": [
            {"from": "Idle", "to": "Idle2", "conditions": [cond("Idle2")]},
            {"from": "Idle", "to": "Idle3", "conditions": [cond("Idle3")]},
            {"from": "Idle", "to": "Idle4", "conditions": [cond("Idle4")]},
            {"from": "Idle", "to": "Walk", "conditions": [cond("Walk"), cond("Cover", "IfNot")]},
            {"from": "Idle2", "to": "Walk", "conditions": [cond("Walk"), cond("Cover", "IfNot")]},
            {"from": "Idle3", "to": "Walk", "conditions": [cond("Walk"), cond("Cover", "IfNot")]},
            {"from": "Walk", "to": "Idle", "conditions": [cond("Walk", "IfNot")]},
            {"from": "Idle", "to": "Swim", "conditions": [cond("Swim")]},
            {"from": "Cover", "to": "Aim", "duration": 0.15, "conditions": [cond("Aiming")]},
            {"from": "Cover2", "to": "Aim", "duration": 0.15, "conditions": [cond("Aiming")]},
            {"from": "Aim", "to": "Shoot", "duration": 0.05, "conditions": [cond("Aiming")], "hasExitTime": True, "exitTime": 0.5},
            {"from": "Shoot", "to": "Aim", "duration": 0.05, "hasExitTime": True, "exitTime": 0.9},
            {"from": "Aim", "to": "Cover", "duration": 0.2, "conditions": [cond("Aiming", "IfNot"), cond("Cover1")]},
            {"from": "Aim", "to": "Cover2", "duration": 0.2, "conditions": [cond("Aiming", "IfNot"), cond("Cover2")]}],
        "anyStateTransitions": [
            {"to": "Cover", "duration": 0.2, "conditions": [cond("Cover"), cond("Cover1"), cond("Aiming", "IfNot")]},
            {"to": "Cover2", "duration": 0.2, "conditions": [cond("Cover"), cond("Cover2"), cond("Aiming", "IfNot")]},
            {"to": "Die", "duration": 0.1, "conditions": [cond("Dead")]}]})
    civ = [{"name": n, "type": "bool"} for n in ["Dance1", "Dance2", "Walk", "Swim", "Scary"]]
    write("Effects/Animators/Civilian.json", {
        "parameters": civ, "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Dance1", "clip": "dance"}, {"name": "Dance2", "clip": "dance2"},
                   {"name": "Walk", "clip": "walk"}, {"name": "Swim", "clip": "swim"}, {"name": "Scary", "clip": "fear"}],
        "transitions": [
            {"from": "Idle", "to": "Dance1", "conditions": [cond("Dance1"), cond("Scary", "IfNot")]},
            {"from": "Idle", "to": "Dance2", "conditions": [cond("Dance2"), cond("Scary", "IfNot")]},
            {"from": "Idle", "to": "Walk", "conditions": [cond("Walk"), cond("Scary", "IfNot")]},
            {"from": "Idle", "to": "Swim", "conditions": [cond("Swim")]}],
        "anyStateTransitions": [
            {"to": "Scary", "duration": 0.2, "conditions": [cond("Scary"), cond("Swim", "IfNot")]}]})


def particle(name, preset, **kw):
    comp = {"type": "ParticleSystem", "preset": preset}
    comp.update(kw)
    life = kw.get("lifetime", 1.5) + kw.get("duration", 1.0) + 0.5
    comps = [comp]
    if not kw.get("looping", False):
        comps.append({"type": "AutoDestroy", "lifetime": life})
    write("Effects/%s.json" % name, {"name": name, "components": comps})


def effects():
    particle("MuzzleFlash", 1)
    particle("BloodSplash", 2)
    particle("BloodGush", 2, duration=0.6, emissionRate=40, startSpeed=1.5)
    particle("Explosion", 4)
    # Flames big enough to read on a burning car: the preset's are a candle's.
    particle("Fire", 0, looping=True, duration=2, emissionRate=55, burstCount=0, lifetime=0.9, startSpeed=1.6,
             startSize=0.8, endSize=0.15, startColor="#FFA23AE6", endColor="#C81E0000", gravity=-0.2, spreadAngle=22,
             drag=0.2, additive=True, maxParticles=90)
    particle("Smoke", 3, looping=True)
    for name, size, color in [("SkinDecal", 0.06, "#5A0A0A"), ("WallSplatter", 0.7, "#7A0C0C")]:
        write("Effects/%s.json" % name, {"name": name, "children": [
            {"name": "Quad", "position": [0, 0, -0.01], "rotation": [0, 180, 0], "scale": [size, size, 1], "components": [
                {"type": "MeshRenderer", "primitive": 6, "material": {"color": color, "transparent": True}}]}]})
    # The picture faces back along the badge's forward axis, which points away from the camera.
    write("Effects/KillText.json", {"name": "KillText", "id": "root", "components": [
        {"type": "KillTextController", "spriteRenderer": "Picture",
         "sprites": ["Effects/Badges/HeadShot", "Effects/Badges/MultiKill"]}], "children": [
        {"name": "Picture", "id": "Picture", "rotation": [0, 180, 0], "components": [
            {"type": "SpriteRenderer", "size": [1.6, 0.5], "faceCamera": False, "depthTest": False}]}]})

    write("Effects/Bullet.json", {"name": "Bullet", "id": "root", "components": [
        {"type": "Bullet", "visualTransform": "Visual", "shootingForce": 15}], "children": [
        {"name": "Visual", "id": "Visual", "children": [
            mesh("Body", 3, [0, 0, 0], [0.05, 0.05, 0.14], "#C9A04A", emission="#3A2A08"),
            {"name": "Body", "rotation": [90, 0, 0], "scale": [0.05, 0.1, 0.05], "components": [
                {"type": "MeshRenderer", "primitive": 3, "material": {"color": "#C9A04A", "emission": "#3A2A08"}}]},
            mesh("Stripe", 1, [0, 0.027, -0.02], [0.012, 0.012, 0.12], "#B02020", emission="#601010"),
            mesh("Fin", 1, [0.03, 0, -0.06], [0.05, 0.006, 0.03], "#808080")]}]})
    # remove the first placeholder body (kept the rotated capsule)
    b = read("Effects/Bullet.json")
    b["children"][0]["children"] = b["children"][0]["children"][1:]
    write("Effects/Bullet.json", b)

    def track(name, kind, waypoints, position, rotation, box, extra=None):
        comp = {"type": kind, "path": "root", "boxCollider": "root"}
        if extra:
            comp.update(extra)
        write("Effects/%s.json" % name, {"name": name, "id": "root", "position": position, "rotation": rotation,
                                          "components": [
                                              {"type": "SmoothPath", "waypoints": [{"position": w} for w in waypoints]},
                                              {"type": "BoxCollider", "isTrigger": True, "size": box[0], "center": box[1]},
                                              comp]})
    # Bullet tracks ride with the bullet: waypoints in its frame, from behind-left to ahead-right.
    track("BulletTrack_Side", "RigcamBulletPathController", [[-0.6, 0.15, -0.8], [-0.5, 0.1, 0.0], [-0.3, 0.12, 0.8]],
          [0, 0, 0], [0, 0, 0], ([1, 1, 2], [0, 0, 0]))
    track("BulletTrack_Behind", "RigcamBulletPathController", [[0.0, 0.12, -1.0], [0.25, 0.1, -0.6], [0.45, 0.05, -0.1]],
          [0, 0, 0], [0, 0, 0], ([1, 1, 2], [0, 0, 0]))
    track("BulletTrack_Orbit", "RigcamBulletPathController", [[0.6, -0.1, -0.3], [0.0, 0.5, 0.2], [-0.6, 0.1, 0.5]],
          [0, 0, 0], [0, 0, 0], ([1.5, 1.5, 1.5], [0, 0, 0]))
    # Target tracks sit at the struck limb, turned by the shooter's yaw.
    track("TargetTrack_Front", "RigcamEnemyPathController", [[-2.5, 0.4, -3.0], [-1.0, 0.2, -3.2], [0.8, 0.1, -3.0]],
          [0, 0, 0], [0, 0, 0], ([4, 2, 4], [0, 1, -2]), {"excludedMasks": [9]})
    track("TargetTrack_Top", "RigcamEnemyPathController", [[-1.5, 4.0, -2.0], [0.0, 4.5, -1.0], [1.5, 4.0, 0.0]],
          [0, 0, 0], [0, 0, 0], ([4, 2, 4], [0, 4, -1]), {"excludedMasks": [9]})
    for name, follow, speed in [("CameraCart_Bullet", True, 1.0), ("CameraCart_Target", True, 0.6)]:
        write("Effects/%s.json" % name, {"name": name, "components": [
            {"type": "DollyCart", "speed": speed, "updateMethod": 1},
            {"type": "CameraCartController", "followTarget": follow}], "children": [
            {"name": "VirtualCamera", "components": [
                {"type": "VirtualCamera", "priority": 50, "fieldOfView": 45, "bodyOffset": [0, 0, 0]}]}]})
    write("Effects/BulletTime.json", {"name": "BulletTime", "id": "root", "components": [
        {"type": "TimeScaleController"},
        {"type": "BulletTimeController", "cameraBrain": "BulletCamera", "distanceToChangeCamera": 3,
         "finishingCameraDuration": 1.6,
         "bulletTackingSetup": [
             {"avaliableTrack": "Effects/BulletTrack_Side", "avaliableDolly": "Effects/CameraCart_Bullet", "minDistance": 0, "maxDistance": 80},
             {"avaliableTrack": "Effects/BulletTrack_Behind", "avaliableDolly": "Effects/CameraCart_Bullet", "minDistance": 30, "maxDistance": 150},
             {"avaliableTrack": "Effects/BulletTrack_Orbit", "avaliableDolly": "Effects/CameraCart_Bullet", "minDistance": 100, "maxDistance": 260}],
         "enemyTrackingSetup": [
             {"avaliableTrack": "Effects/TargetTrack_Front", "avaliableDolly": "Effects/CameraCart_Target"},
             {"avaliableTrack": "Effects/TargetTrack_Top", "avaliableDolly": "Effects/CameraCart_Target"}]}],
        "children": [{"name": "BulletCamera", "id": "BulletCamera", "active": False, "components": [
            {"type": "Camera", "fieldOfView": 45, "nearClipPlane": 0.02, "farClipPlane": 600, "depth": 10},
            {"type": "CameraBrain", "defaultBlend": 0}]}]})


def props():
    fx = {"baseFireParticle": "Effects/Fire", "baseSmokeParticle": "Effects/Smoke",
          "explodeParticle": "Effects/Explosion", "fireParticle": "Effects/Fire"}
    barrel = {"type": "ExplosionTrigger", "radius": 6, "audioSource": "root", "adjustEventKey": "",
              "enemyControllers": [], "civilianControllers": [], "otherShootables": [], "staticObjects": [],
              "physicalObjects": []}
    barrel.update(fx)
    write("Props/ExplosiveBarrel.json", {"name": "ExplosiveBarrel", "id": "root", "components": [
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.0, "center": [0, 0.5, 0]},
        {"type": "AudioSource", "clip": "Audio/Explosion", "playOnAwake": False}, barrel], "children": [
        mesh("Body", 4, [0, 0.5, 0], [0.7, 0.5, 0.7], "#B3261E"),
        mesh("Band", 4, [0, 0.7, 0], [0.72, 0.04, 0.72], "#E8C547")]})
    tank = dict(barrel)
    tank["radius"] = 8
    write("Props/GasTank.json", {"name": "GasTank", "id": "root", "components": [
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2.2, "direction": 0, "center": [0, 0.6, 0]},
        {"type": "AudioSource", "clip": "Audio/Explosion", "playOnAwake": False}, tank], "children": [
        mesh("Body", 3, [0, 0.6, 0], [1.0, 1.1, 1.0], "#D9D9D9"), ]})
    tank_json = read("Props/GasTank.json")
    tank_json["children"][0]["rotation"] = [0, 0, 90]
    write("Props/GasTank.json", tank_json)
    vp = {k: v for k, v in barrel.items() if k not in ("otherShootables", "adjustEventKey")}
    vp["type"] = "VehiclePartTrigger"
    write("Props/VehicleFuelTank.json", {"name": "VehicleFuelTank", "id": "root", "components": [
        {"type": "BoxCollider", "size": [0.8, 0.4, 0.5], "center": [0, 0.2, 0]},
        {"type": "AudioSource", "clip": "Audio/Explosion", "playOnAwake": False}, vp], "children": [
        mesh("Body", 1, [0, 0.2, 0], [0.8, 0.4, 0.5], "#4A4F55")]})
    write("Props/Container.json", {"name": "Container", "id": "root", "position": [0, 6, 0], "components": [
        {"type": "BoxCollider", "size": [2.4, 2.4, 5], "center": [0, 0, 0]},
        {"type": "Container", "ropeGameObjects": ["RopeL", "RopeR"], "enemyControllers": [], "adjustEventKey": ""},
        {"type": "ContainerTrigger", "leftDoor": "DoorL", "rightDoor": "DoorR"}], "children": [
        mesh("Box", 1, [0, 0, 0], [2.4, 2.4, 5], "#2F6B8A"),
        {"name": "DoorL", "id": "DoorL", "position": [-1.2, 0, 2.5], "children": [mesh("Door", 1, [0.6, 0, 0], [1.2, 2.3, 0.05], "#285A75")]},
        {"name": "DoorR", "id": "DoorR", "position": [1.2, 0, 2.5], "children": [mesh("Door", 1, [-0.6, 0, 0], [1.2, 2.3, 0.05], "#285A75")]},
        dict(mesh("RopeL", 4, [-0.8, 3.2, 0], [0.05, 2, 0.05], "#6B5B3E"), id="RopeL"),
        dict(mesh("RopeR", 4, [0.8, 3.2, 0], [0.05, 2, 0.05], "#6B5B3E"), id="RopeR")]})
    write("Props/Swatter.json", {"name": "Swatter", "id": "root", "components": [
        {"type": "BoxCollider", "size": [0.6, 0.6, 0.6], "center": [0, 0.3, 0]},
        {"type": "SwatterShootable", "particleObjects": ["Sparks"], "affectedEnemies": [], "adjustEventKey": ""}],
        "children": [mesh("Box", 1, [0, 0.3, 0], [0.6, 0.6, 0.6], "#E0A020"),
                     {"name": "Sparks", "id": "Sparks", "position": [0, 0.6, 0], "components": [
                         {"type": "ParticleSystem", "preset": 1, "looping": True}]}]})


# ---- badge pictures (5x7 block letters, no imaging library needed)
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}


def badge(path, text, fill, edge):
    cell, gap = 6, 6
    w = len(text) * (5 * cell + gap) + 2 * 16
    h = 7 * cell + 2 * 14
    px = [[(0, 0, 0, 0)] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            # rounded dark plate behind the letters
            if 4 <= x < w - 4 and 4 <= y < h - 4:
                px[y][x] = (20, 20, 24, 200)
    x0 = 16
    for ch in text:
        rows = FONT[ch]
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit == "1":
                    for yy in range(cell):
                        for xx in range(cell):
                            X, Y = x0 + c * cell + xx, 14 + r * cell + yy
                            border = xx == 0 or yy == 0 or xx == cell - 1 or yy == cell - 1
                            px[Y][X] = edge if border else fill
        x0 += 5 * cell + gap
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in px)

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    emit(path, data)


if __name__ == "__main__":
    controllers()
    effects()
    props()
    # Uniforms darker than the levels' walls and grounds, so an enemy stands out as a silhouette by day.
    enemy("Enemy_Rifle", shirt="#434D2E", pants="#2E3424", weapon=rifle("Rifle"), idle=0, cover=0)
    enemy("Enemy_Pistol", shirt="#4E3A2E", pants="#26262E", weapon=pistol("Pistol"), idle=1, cover=1)
    enemy("Enemy_Boss", shirt="#1F1F24", pants="#111114", weapon=rifle("BossRifle", 1.1), boss=True, idle=2, cover=0,
          height_scale=1.12)
    enemy("Enemy_Swimmer", shirt="#2A4C6E", pants="#2A4C6E", weapon=pistol("Pistol"), idle=4, cover=0)
    civilian("Civilian_Walker", 3, "#3C7DC4", "#50506A")
    civilian("Civilian_Dancer", 1, "#8E55C8", "#2C2C3A")  # violet: red is the enemies' mark
    civilian("Civilian_Dancer2", 2, "#E8A33D", "#2C2C3A")
    civilian("Civilian_Swimmer", 4, "#E8E8E8", "#1E6FA8", delay=False)
    badge("Effects/Badges/HeadShot.png", "HEADSHOT!", (255, 210, 60, 255), (150, 60, 10, 255))
    badge("Effects/Badges/MultiKill.png", "MULTI KILL!", (255, 90, 60, 255), (110, 20, 10, 255))
    sys.exit(check() if CHECK else 0)
