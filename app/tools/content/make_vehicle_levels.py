#!/usr/bin/env python3
# Writes the vehicle levels (VehicleLevels/*.json), their enemy cars
# (Vehicles/*.json) and the minigun's impact effects (Effects/*Impact.json).
# Edit the tables below, run it, then run longshot_validate.
import json, os, math, random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'content')

def write(rel, obj):
    path = os.path.join(ROOT, rel + '.json')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        json.dump(obj, f, indent=1)
        f.write('\n')

def mesh(name, pos, scale, color, prim=1, rot=None, emission=None, children=None, extra=None):
    o = {'name': name, 'position': list(pos), 'scale': list(scale),
         'components': [{'type': 'MeshRenderer', 'primitive': prim, 'material': {'color': color}}]}
    if emission:
        o['components'][0]['material']['emission'] = emission
    if rot:
        o['rotation'] = list(rot)
    if extra:
        o['components'] += extra
    if children:
        o['children'] = children
    return o

def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {'type': 'BoxCollider', 'size': list(size), 'center': list(center)}
    if trigger:
        c['isTrigger'] = True
    return c

# ---- effects

write('Effects/MetalImpact', {'name': 'MetalImpact', 'components': [
    {'type': 'ParticleSystem', 'duration': 0.1, 'burstCount': 14, 'emissionRate': 0, 'lifetime': 0.35, 'startSpeed': 7,
     'startSize': 0.22, 'endSize': 0.05, 'startColor': '#FFE08A', 'endColor': '#FF7A1A00', 'gravity': 1.2,
     'spreadAngle': 55, 'additive': True, 'maxParticles': 20, 'inheritedVelocity': [0, 0, 30]},
    {'type': 'AutoDestroy', 'lifetime': 1.0}]})
write('Effects/ConcreteImpact', {'name': 'ConcreteImpact', 'components': [
    {'type': 'ParticleSystem', 'duration': 0.1, 'burstCount': 10, 'emissionRate': 0, 'lifetime': 0.7, 'startSpeed': 2.5,
     'startSize': 0.18, 'endSize': 0.45, 'startColor': '#B8AE9CC0', 'endColor': '#8A826F00', 'gravity': 0.25,
     'spreadAngle': 40, 'drag': 1.5, 'maxParticles': 14},
    {'type': 'AutoDestroy', 'lifetime': 1.5}]})
# A car blowing up keeps rolling for a moment: its fire rides along.
write('Effects/CarExplosion', {'name': 'CarExplosion', 'components': [
    {'type': 'ParticleSystem', 'duration': 0.15, 'burstCount': 26, 'emissionRate': 0, 'lifetime': 0.9, 'startSpeed': 4,
     'startSize': 0.6, 'endSize': 1.7, 'startColor': '#FF8A2AB0', 'endColor': '#5A1A0A00', 'gravity': -0.25,
     'spreadAngle': 80, 'drag': 1.2, 'additive': True, 'maxParticles': 60, 'inheritedVelocity': [0, 0, 22]},
    {'type': 'AutoDestroy', 'lifetime': 2.5}],
    'children': [{'name': 'Smoke', 'components': [
        {'type': 'ParticleSystem', 'duration': 1.2, 'emissionRate': 30, 'lifetime': 1.6, 'startSpeed': 2.5, 'startSize': 1.0,
         'endSize': 3.0, 'startColor': '#2A2626C0', 'endColor': '#1A181800', 'gravity': -0.3, 'spreadAngle': 35, 'drag': 0.8,
         'maxParticles': 60, 'inheritedVelocity': [0, 0, 18]}]}]})
write('Effects/MinigunFlash', {'name': 'MinigunFlash', 'components': [
    {'type': 'ParticleSystem', 'duration': 0.05, 'burstCount': 8, 'emissionRate': 0, 'lifetime': 0.09, 'startSpeed': 3,
     'startSize': 0.5, 'endSize': 0.15, 'startColor': '#FFF1B0', 'endColor': '#FF8A2A00', 'spreadAngle': 18,
     'additive': True, 'maxParticles': 10, 'inheritedVelocity': [0, 0, 30]},
    {'type': 'AutoDestroy', 'lifetime': 0.5}]})

# ---- enemy cars: (name, body colour, cabin colour, kind)

CARS = [
    ('Sedan_Black', '#1C1E24', '#2E3440', 'sedan'),
    ('Sedan_Maroon', '#5A1A22', '#3A1418', 'sedan'),
    ('Pickup_Olive', '#4A5230', '#353B22', 'pickup'),
    ('Pickup_Sand', '#A08858', '#6E5E3E', 'pickup'),
    ('Van_White', '#D8D8D2', '#A8ACAE', 'van'),
    ('Van_Blue', '#2A4A78', '#1E3658', 'van'),
    ('Muscle_Red', '#B02A22', '#2A1A1A', 'sedan'),
    ('Jeep_Camo', '#5E6A3A', '#3E4628', 'pickup'),
]

def car(name, body, cabin, kind):
    glass = '#22303A'
    parts = []
    if kind == 'sedan':
        parts += [mesh('Cabin', (0, 0.55, -0.2), (1.6, 0.5, 2.0), cabin),
                  mesh('Windshield', (0, 0.55, 0.82), (1.5, 0.42, 0.05), glass)]
    elif kind == 'pickup':
        parts += [mesh('Cabin', (0, 0.6, 0.4), (1.65, 0.6, 1.4), cabin),
                  mesh('Windshield', (0, 0.6, 1.12), (1.5, 0.48, 0.05), glass),
                  mesh('BedWallL', (-0.8, 0.35, -1.1), (0.1, 0.3, 1.6), body),
                  mesh('BedWallR', (0.8, 0.35, -1.1), (0.1, 0.3, 1.6), body),
                  # the gunman in the bed, who fires at the player
                  mesh('Gunman', (0, 0.75, -1.1), (0.5, 0.8, 0.5), '#141414', 3),
                  mesh('GunmanRifle', (0.25, 0.95, -0.6), (0.07, 0.07, 0.9), '#0A0A0A')]
    else:
        parts += [mesh('Cabin', (0, 0.8, -0.2), (1.75, 1.1, 3.4), cabin),
                  mesh('Windshield', (0, 0.9, 1.52), (1.6, 0.6, 0.05), glass)]
    wheels = [mesh('Wheel%d' % i, (x, -0.25, z), (0.5, 0.22, 0.5), '#0E0E0E', 4, rot=(0, 0, 90))
              for i, (x, z) in enumerate([(-0.85, 1.25), (0.85, 1.25), (-0.85, -1.25), (0.85, -1.25)])]
    lights = [mesh('Tail%d' % i, (x, 0.05, -1.97), (0.3, 0.14, 0.04), '#FF2A1A', emission='#FF2A1A') for i, x in enumerate((-0.6, 0.6))]
    lights += [mesh('Head%d' % i, (x, 0.05, 1.97), (0.3, 0.14, 0.04), '#FFF6C8', emission='#FFF6C8') for i, x in enumerate((-0.6, 0.6))]
    body_obj = {'name': 'Body', 'position': [0, 0.55, 0], 'components': [
        {'type': 'Rigidbody', 'isKinematic': True, 'useGravity': False},
        box_collider((1.9, 1.4, 4.0), (0, 0.35, 0)),
        {'type': 'AudioSource', 'clip': 'Audio/CarSkid', 'playOnAwake': False},
        {'type': 'EnemyVehicleController', 'explosion': 'Effects/CarExplosion', 'damagePerSecond': 0.7}],
        'children': [mesh('Chassis', (0, 0, 0), (1.9, 0.5, 4.0), body)] + parts + wheels + lights}
    return {'name': 'EnemyCar_' + name, 'children': [body_obj]}

for c in CARS:
    write('Vehicles/EnemyCar_' + c[0], car(*c))

# ---- levels

BLOCK = 60.0
BLOCKS = 5

def city_block(i, rnd, night):
    z0 = i * BLOCK - BLOCK / 2
    kids = [
        {'name': 'Road', 'position': [0, -0.1, BLOCK / 2], 'components': [box_collider((9, 0.2, BLOCK))],
         'children': [mesh('Asphalt', (0, 0, 0), (9, 0.2, BLOCK), '#2A2C32')]},
        mesh('CurbL', (5.1, 0.05, BLOCK / 2), (1.2, 0.3, BLOCK), '#8A8A86', extra=[box_collider((1, 1, 1))]),
        mesh('CurbR', (-5.1, 0.05, BLOCK / 2), (1.2, 0.3, BLOCK), '#8A8A86', extra=[box_collider((1, 1, 1))]),
    ]
    for lane_x in (0.9, -1.3):
        for k in range(6):
            kids.append(mesh('Dash', (lane_x, 0.01, 5 + k * 10), (0.15, 0.02, 3.5), '#E8E2C8'))
    palette = ['#5A6478', '#6E5A4E', '#4E5A52', '#7A7468', '#3E4656', '#8A6E52']
    for side in (-1, 1):
        z = 2.0
        while z < BLOCK - 4:
            w = rnd.uniform(7, 12)
            h = rnd.uniform(8, 30)
            d = rnd.uniform(6, 10)
            color = rnd.choice(palette)
            x = side * (6.5 + d / 2 + rnd.uniform(0, 2))
            windows = []
            for fy in range(1, int(h / 3.2)):
                windows.append(mesh('Windows', (-side * 0.51, (fy * 3.2) / h - 0.5, 0), (0.02, 0.06, 0.8),
                                    '#F2D27A' if night and rnd.random() < 0.6 else '#A8B8C8',
                                    emission='#8A6A2A' if night else None))
            kids.append(mesh('Building', (x, h / 2, z + w / 2), (d, h, w), color, extra=[box_collider((1, 1, 1))], children=windows))
            if rnd.random() < 0.5:
                kids.append(mesh('Lamp', (side * 5.4, 2.5, z + 1), (0.12, 5, 0.12), '#3A3A40', 4,
                                 children=[mesh('Bulb', (-side * 3, 0.5, 0), (6, 0.02, 1.5), '#FFF2C0', emission='#FFE08A')]))
            z += w + rnd.uniform(1, 4)
    return {'name': 'Block%d' % i, 'position': [0, 0, z0], 'components': [
        {'type': 'Rigidbody', 'isKinematic': True, 'useGravity': False},
        {'type': 'CityBlockController', 'zPos': BLOCK * BLOCKS},
        box_collider((30, 8, 28), (0, 3, BLOCK + 15), True)], 'children': kids}

def desert_block(i, rnd):
    z0 = i * BLOCK - BLOCK / 2
    kids = [
        {'name': 'Road', 'position': [0, -0.1, BLOCK / 2], 'components': [box_collider((9, 0.2, BLOCK))],
         'children': [mesh('Asphalt', (0, 0, 0), (9, 0.2, BLOCK), '#3A3532')]},
        mesh('SandL', (34, -0.2, BLOCK / 2), (60, 0.2, BLOCK), '#C8955A', extra=[box_collider((1, 1, 1))]),
        mesh('SandR', (-34, -0.2, BLOCK / 2), (60, 0.2, BLOCK), '#C8955A', extra=[box_collider((1, 1, 1))]),
    ]
    for lane_x in (0.9, -1.3):
        for k in range(6):
            kids.append(mesh('Dash', (lane_x, 0.01, 5 + k * 10), (0.15, 0.02, 3.5), '#F2E2A8'))
    for side in (-1, 1):
        for k in range(rnd.randint(3, 6)):
            x = side * rnd.uniform(7, 40)
            z = rnd.uniform(2, BLOCK - 2)
            roll = rnd.random()
            if roll < 0.4:
                h = rnd.uniform(1.5, 3.2)
                kids.append(mesh('Cactus', (x, h / 2, z), (0.5, h / 2, 0.5), '#4E7A3A', 4, extra=[box_collider((1, 2, 1))],
                                 children=[mesh('Arm', (0.9, 0.2, 0), (1.2, 0.18, 0.8), '#4E7A3A', 4, rot=(0, 0, 90))]))
            elif roll < 0.8:
                s = rnd.uniform(1, 3.5)
                kids.append(mesh('Rock', (x, s * 0.3, z), (s * 1.4, s * 0.7, s), rnd.choice(['#9A6A4A', '#8A5A3E', '#A87A52']), 2,
                                 extra=[{'type': 'SphereCollider', 'radius': 0.5}]))
            else:
                kids.append(mesh('Post', (side * 5.6, 0.6, z), (0.12, 1.2, 0.12), '#E8E2D8', 1, extra=[box_collider((1, 1, 1))],
                                 children=[mesh('Reflector', (0, 0.35, 0), (1.2, 0.12, 1.2), '#FF5A1A', emission='#FF5A1A')]))
    dune_h = rnd.uniform(6, 14)
    kids.append(mesh('Mesa', (rnd.choice((-1, 1)) * rnd.uniform(55, 80), dune_h / 2, BLOCK / 2), (30, dune_h, 22), '#B0603A'))
    return {'name': 'Block%d' % i, 'position': [0, 0, z0], 'components': [
        {'type': 'Rigidbody', 'isKinematic': True, 'useGravity': False},
        {'type': 'CityBlockController', 'zPos': BLOCK * BLOCKS},
        box_collider((30, 8, 28), (0, 3, BLOCK + 15), True)], 'children': kids}

def player_rig(theme):
    truck = '#3A4A3A' if theme == 'desert' else '#2E3A4E'
    return {'name': 'PlayerVehicle', 'id': 'rig', 'children': [
        # Cars that reach this box slow to the player's speed.
        {'name': 'Vehicle', 'tag': 'Vehicle', 'components': [box_collider((9, 4, 10), (0, 1.5, -16), True)]},
        {'name': 'EnemySpawnPoint', 'tag': 'EnemySpawnPoint', 'position': [0, 0, -75]},
        mesh('Bed', (0, 1.0, 0.2), (2.2, 0.3, 2.6), truck),
        mesh('Rail', (0, 1.35, 1.45), (2.2, 0.4, 0.08), '#1E242C'),
        {'name': 'GunMount', 'id': 'gunMount', 'position': [0, 2.05, 0.55], 'children': [
            {'name': 'Minigun', 'id': 'minigun', 'position': [0, 0.0, 0.45], 'children': [
                mesh('Housing', (0, 0, 0), (0.26, 0.24, 0.5), '#5A606A'),
                mesh('Drum', (0.2, -0.05, -0.05), (0.16, 0.2, 0.3), '#3E444C'),
                mesh('Barrels', (0, 0, 0.62), (0.13, 0.38, 0.13), '#787E88', 4, rot=(90, 0, 0)),
                mesh('Tip', (0, 0, 1.0), (0.16, 0.03, 0.16), '#2A2C30', 4, rot=(90, 0, 0)),
                mesh('GripL', (-0.2, -0.06, -0.28), (0.06, 0.16, 0.06), '#121212'),
                mesh('GripR', (0.2, -0.06, -0.28), (0.06, 0.16, 0.06), '#121212'),
                {'name': 'Muzzle', 'id': 'muzzle', 'position': [0, 0, 1.05]},
                # the gunner's gloved hands on the grips
                {'name': 'Gunner', 'id': 'gunner', 'children': [
                    mesh('HandL', (-0.2, 0.0, -0.33), (0.1, 0.09, 0.13), '#5A4632'),
                    mesh('HandR', (0.2, 0.0, -0.33), (0.1, 0.09, 0.13), '#5A4632')]},
            ]},
        ]},
        {'name': 'GunAudio', 'id': 'gunAudio', 'components': [{'type': 'AudioSource', 'clip': 'Audio/Shot', 'playOnAwake': False, 'volume': 0.5}]},
        {'name': 'CameraParent', 'id': 'camParent', 'position': [0, 2.62, -0.25], 'components': [
            {'type': 'VehicleCameraController', 'soldier': 'gunner', 'firstPersonCamera': 'vcam', 'firstPersonCameraParent': 'camParent',
             'firstPersonSwayTransform': 'sway', 'swayMultiple': 0.35}],
         'children': [{'name': 'Sway', 'id': 'sway', 'children': [
             {'name': 'VehicleCamera', 'id': 'vcam', 'active': False, 'components': [
                 {'type': 'Camera', 'fieldOfView': 62, 'nearClipPlane': 0.1, 'farClipPlane': 420,
                  'backgroundColor': '#E8B27A' if theme == 'desert' else '#1A2440', 'depth': 5}]}]}]},
    ]}

LEVELS = [
    # file, id, prize, cars, theme, spawn wait, health, time
    ('City_Downtown', 1, 1500, 5, 'city', (2.5, 4.0), 100, 150),
    ('Desert_Convoy', 2, 2000, 6, 'desert', (2.0, 3.5), 100, 160),
    ('City_Harbour', 3, 2500, 7, 'city', (1.8, 3.2), 100, 170),
    ('Desert_Canyon', 4, 3000, 8, 'desert', (1.5, 3.0), 100, 180),
]

for name, level_id, prize, cars, theme, wait, health, limit in LEVELS:
    rnd = random.Random(level_id * 101)
    blocks = [city_block(i, rnd, level_id == 1) if theme == 'city' else desert_block(i, rnd) for i in range(BLOCKS)]
    templates = ['Vehicles/EnemyCar_' + c[0] for c in CARS]
    root = {
        'name': 'Vehicle_' + name,
        'components': [
            {'type': 'VehicleLevelProperty', 'levelId': level_id, 'prizeMoney': prize, 'enemyCarsCount': cars,
             'spawner': 'spawner', 'vehicleLevelType': 1 if theme == 'city' else 0},
            {'type': 'VehicleRig', 'rig': 'rig', 'vehicleWeaponHolder': 'gunMount', 'minigunModel': 'minigun', 'muzzlePoint': 'muzzle',
             'weaponAudioSource': 'gunAudio', 'weaponMuzzlePrefab': 'Effects/MinigunFlash', 'metalImpactPrefab': 'Effects/MetalImpact',
             'concreteImpactPrefab': 'Effects/ConcreteImpact', 'vehicleCamera': 'vcam', 'cameraController': 'camParent',
             'spawner': 'spawner', 'moveSpeed': 30, 'playerHealth': health, 'timeLimit': limit},
        ],
        'children': [
            {'name': 'Spawner', 'id': 'spawner', 'components': [
                {'type': 'Spawner', 'carPrefabs': templates, 'spawnMinWait': wait[0], 'spawnMaxWait': wait[1], 'enemyCarCount': cars}]},
            {'name': 'ExplosionSound', 'components': [{'type': 'AudioSource', 'clip': 'Audio/Explosion', 'playOnAwake': False}]},
            {'name': 'Road', 'children': blocks},
            player_rig(theme),
        ],
    }
    write('VehicleLevels/' + name, root)

print('wrote', len(LEVELS), 'vehicle levels,', len(CARS), 'cars')
