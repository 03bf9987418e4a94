#!/usr/bin/env python3
# Writes the contracts, daily gift and story screens (Scenes/Parts/*Panel.json)
# and the scene part that holds their controllers (Scenes/Parts/Progression.json).
# Edit the tables below, run it, then run longshot_validate.
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'game', 'ui', 'tools'))
import ui_parts  # noqa: E402
from ui_parts import image, write_part as write  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'content')
PARTS = os.path.join(ROOT, 'Scenes', 'Parts')

INK = '#F2E8D5'
BACK = '#1E2530'
CARD = '#2B3442'
ORANGE = '#F28C28'
GOLD = '#F2C040'
GREEN = '#4CB86A'

# ---- content

MISSIONS = [
    # id, vehicle level, picture, name, price, kind (0 city, 1 desert)
    (1, 1, 'MissionDowntown', 'Downtown Drive-By', 1500, 0),
    (2, 2, 'MissionDesert', 'Desert Convoy', 2000, 1),
    (3, 3, 'MissionHarbour', 'Harbour Getaway', 2500, 0),
    (4, 4, 'MissionCanyon', 'Canyon Pursuit', 3000, 1),
]

# unit, type (0 coin, 1 outfit, 2 weapon, 3 weapon skin), amount, item id, skin index, picture.
# Skins are for weapon 1 (always owned) or for a weapon given on an earlier day.
DAILY = [
    ('$', 0, 300, 0, 0, 'RewardCoins'),
    ('Frost', 1, 0, 5, 0, 'Outfit_Frost'),
    ('Scout Tiger', 3, 0, 1, 3, 'Scout_Tiger'),
    ('Falcon', 2, 0, 2, 0, 'Falcon_Urban'),
    ('Falcon Neon', 3, 0, 2, 3, 'Falcon_Neon'),
    ('Red Beret', 1, 0, 9, 0, 'Outfit_RedBeret'),
    ('$', 0, 3000, 0, 0, 'RewardGift'),
]

def P(name):
    return 'Sprites/Progression/' + name

# Pages of blocks: (picture or None, text, portrait).
STORY = [
    [(P('StoryPact'), 'Four men shook hands on a terrace above the sea: a wine baron, a fuel king, a dictator and a general. '
                      'The price of their pact was your unit. Only you walked away.', False),
     (P('PortraitHandler'), 'Vera, your old handler, found you a month later. "They think you are dead. '
                            'Let\'s keep it that way until the last of them falls."', True)],
    [(P('StoryItaly'), 'Italy. Marco Russo wants every bottle of wine from Naples to Milan, and he buys loyalty with fear.', False),
     (P('PortraitRusso'), 'Russo never leaves his mansion without a guard on every roof. You only need one roof of your own.', True)],
    [(P('StoryNewYork'), 'New York. Samuel Jr. has taken over the city\'s gas stations, and his men fill the streets.', False),
     (P('PortraitSamuel'), 'Samuel Jr. talks loud and trusts no one. When his stations burn, he will come out to see why.', True)],
    [(P('StoryTropic'), 'The tropics. The dictator Kapule runs his smuggling business from the port, one last shipment at a time.', False),
     (P('PortraitKapule'), 'Kapule wears his medals down to the docks. They will catch the sun, and your scope.', True)],
    [(P('StorySiberia'), 'Siberia. General Ivanov guards a mysterious base in the snow, and the trucks that leave it carry nuclear weapons.', False),
     (P('PortraitIvanov'), 'Stop his trucks, burn his base, and the general has nothing left to hide behind.', True)],
    [(P('StoryCity'), 'With their leaders falling, the barons\' men turned on each other. The war spread across the city: '
                      'looters in the streets, hostages in the banks, the police outgunned.', False),
     (None, 'The leaders fall one by one. The hostages go home. The looters lose their boss.', False)],
    [(P('StoryRoad'), 'Between the jobs, Vera sends contracts: convoys to stop on the city roads and the desert highways. '
                      'You ride behind a mounted gun, and the cars come fast in three lanes.', False)],
    [(P('PortraitPartner'), 'Then an old name came back: Samuel Jr.\'s partner, the man who planned the ambush. '
                            'He wants revenge for Samuel. So do you.', True),
     (P('StoryRooftop'), 'One roof. One breath. One bullet. Take your revenge.', False)],
]

# ---- building blocks

def rect(amin=(0, 0), amax=(1, 1), pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return ui_parts.rect(amin, amax, pos, size, pivot)

def at(ax, ay, w, h, x=0, y=0, pivot=(0.5, 0.5)):
    return rect((ax, ay), (ax, ay), (x, y), (w, h), pivot)

def stretch(margin=0):
    return rect((0, 0), (1, 1), (0, 0), (-2 * margin, -2 * margin))

def text(t, size=40, color=INK, align=4, bold=False, best=True, minsize=16):
    return ui_parts.text(t, size, color, align, bold, best, minsize)

def obj(name, comps, children=None, id=None, active=None):
    return ui_parts.node(name, comps, children, id, active, active_last=True)

def label(name, r, t, size=40, color=INK, align=4, bold=False, id=None):
    return ui_parts.label(name, r, t, size, color, align, bold, id)

def button(name, r, caption, color=CARD, id=None, size=54, extra=None):
    comps = [r, image(color, 'Sprites/Ui/Button', True), {'type': 'UiButton'}] + (extra or [])
    return obj(name, comps, [label('Label', stretch(20), caption, size, INK, 4, True)], id=id)

# ---- contracts

def mission_panel():
    card = obj('MissionCard', [
        at(0.5, 0.5, 900, 300),
        image(CARD, 'Sprites/Ui/Card', True),
        {'type': 'UiButton', 'pressedScale': 0.97},
        {'type': 'MissionItemContainer', 'missionImage': 'mPicture', 'missionNameTextMesh': 'mName',
         'missionPriceTextMesh': 'mPrice', 'unlockLens': 'mLens', 'timer': 'mTimer', 'expireTimeTextMesh': 'mTime',
         'button': 'mCard', 'missionTypeTextMesh': 'mKind'},
    ], [
        obj('Picture', [at(0, 0.5, 470, 264, 18, 0, (0, 0.5)), image('#FFFFFF', P('MissionDowntown'))], id='mPicture'),
        label('Name', at(0, 0.5, 380, 84, 510, 74, (0, 0.5)), 'Contract', 46, INK, 3, True, id='mName'),
        obj('Kind', [at(0, 0.5, 170, 52, 510, 2, (0, 0.5)), image('#3A4658', 'Sprites/Ui/Pill')],
            [label('Label', stretch(8), 'CITY', 28, '#BFD0E6', 4, True, id='mKind')]),
        label('Price', at(0, 0.5, 220, 70, 510, -72, (0, 0.5)), '$0', 50, GOLD, 3, True, id='mPrice'),
        obj('Ride', [at(1, 0.5, 170, 84, -22, -72, (1, 0.5)), image(ORANGE, 'Sprites/Ui/Pill')],
            [label('Label', stretch(10), 'RIDE', 36, '#1E2530', 4, True)]),
        obj('Lens', [stretch(), image('#0B0E13D0', 'Sprites/Ui/Card')],
            [obj('Lock', [at(0, 0.5, 110, 110, 253, 30), image('#FFFFFF', P('Lock'))])], id='mLens'),
        obj('Timer', [at(0, 0.5, 250, 76, 253, -80), image(ORANGE, 'Sprites/Ui/Pill')],
            [label('Time', stretch(12), '0m:00s', 40, '#1E2530', 4, True, id='mTime')], id='mTimer'),
    ], id='mCard', active=False)
    return obj('MissionPanel', [
        stretch(), image(BACK, None, True),
        {'type': 'MissionPanel', 'panelName': 'Mission', 'missionsHolder': 'mHolder', 'missionItemTemplate': 'mCard',
         'buttonBack': 'mBack', 'cardSize': [900, 300], 'cardGap': 36},
    ], [
        label('Title', at(0.5, 1, 900, 130, 0, -90), '<b>CONTRACTS</b>', 88),
        label('Subtitle', rect((0, 1), (1, 1), (0, -170), (-60, 60)), 'Ride shotgun, stop the convoy. A played contract rests four hours.', 32, '#AEB8C6'),
        obj('Holder', [rect((0.02, 0), (0.98, 1), (0, 60), (0, -520))], id='mHolder'),
        card,
        # Back rises while a banner shows: under it the screen would have no way out.
        button('Back', at(0.5, 0, 420, 110, 0, 90), 'BACK', id='mBack',
               extra=[{'type': 'BannerClearance', 'withBanner': 240, 'withoutBanner': 90}]),
    ])

# ---- daily gift

def day_card(i):
    n = i + 1
    last = n == 7
    return obj('Day%d' % n, [
        at(0.5, 0.5, 220, 280, 0, 0),
        {'type': 'DailyRewardUI', 'showRewardName': True, 'textDay': 'd%dDay' % n, 'textReward': 'd%dAmount' % n,
         'itemName': 'd%dItem' % n, 'imageRewardBackground': 'd%dBack' % n, 'imageReward': 'd%dIcon' % n,
         'claimedObject': 'd%dClaimed' % n, 'checkIconObject': 'd%dCheck' % n},
    ], [
        obj('Back', [stretch(), image('#6A4A1A' if last else CARD, 'Sprites/Ui/Card')], id='d%dBack' % n),
        label('Day', at(0.5, 1, 200, 50, 0, -36), 'Day %d' % n, 34, GOLD if last else '#AEB8C6', 4, True, id='d%dDay' % n),
        obj('Icon', [at(0.5, 0.5, 150, 150, 0, 6), image('#FFFFFF', P('RewardGift'), preserveAspect=True)], id='d%dIcon' % n),
        label('Amount', at(0.5, 0, 200, 52, 0, 40), '', 32, INK, 4, True, id='d%dAmount' % n),
        label('Item', at(0.5, 0, 200, 52, 0, 40), '', 26, INK, 4, True, id='d%dItem' % n),
        obj('Claimed', [stretch(), image('#0B0E13B0', 'Sprites/Ui/Card')], id='d%dClaimed' % n),
        obj('Check', [at(0.5, 0.5, 96, 96, 0, 6), image(GREEN, 'Sprites/Ui/Circle')],
            [label('Mark', stretch(), '\u2713', 64, '#FFFFFF', 4, True)], id='d%dCheck' % n),
    ])

def daily_panel():
    cards = [day_card(i) for i in range(7)]  # the panel lays them out in its holder
    popup = obj('RewardPopup', [stretch(), image('#0B0E13C8', None, True)], [
        obj('Box', [at(0.5, 0.5, 700, 560), image(CARD, 'Sprites/Ui/Card')], [
            label('Title', at(0.5, 1, 600, 80, 0, -60), '<b>DAILY GIFT</b>', 52, GOLD),
            obj('Icon', [at(0.5, 0.5, 200, 200, 0, 40), image('#FFFFFF', P('RewardGift'), preserveAspect=True)], id='dPopupIcon'),
            label('Text', at(0.5, 0, 620, 80, 0, 170), 'You got it!', 44, INK, 4, True, id='dPopupText'),
            button('Great', at(0.5, 0, 320, 100, 0, 70), 'GREAT', ORANGE, id='dPopupClose'),
        ]),
    ], id='dPopup', active=False)
    return obj('DailyRewardPanel', [
        stretch(), image(BACK, None, True),
        {'type': 'DailyGiftPanel', 'panelName': 'DailyReward',
         'dailyRewardUis': ['dDay%d' % (i + 1) for i in range(7)],
         'buttonClaim': 'dClaim', 'buttonClose': 'dClose', 'buttonCloseWindow': 'dX', 'textTimeDue': 'dTime',
         'panelReward': 'dPopup', 'textReward': 'dPopupText', 'imageReward': 'dPopupIcon', 'buttonCloseReward': 'dPopupClose',
         'isDebug': False, 'cardsHolder': 'dCards', 'cardSize': [220, 280], 'cardGap': 20},
    ], [
        label('Title', at(0.5, 1, 900, 130, 0, -90), '<b>DAILY GIFT</b>', 88),
        label('Subtitle', rect((0, 1), (1, 1), (0, -170), (-60, 60)), 'A gift every day. Miss a day and the week starts again.', 32, '#AEB8C6'),
        button('X', at(1, 1, 100, 100, -70, -70), 'X', '#3A4658', id='dX', size=48),
        obj('Cards', [rect((0, 0), (1, 1), (0, 120), (-60, -640))], [dict(c, id='dDay%d' % (i + 1)) for i, c in enumerate(cards)], id='dCards'),
    ] + [
        # The countdown and the buttons rise while a banner shows, so the claim button stays clear of it.
        obj('Bottom', [stretch(), {'type': 'BannerClearance', 'withBanner': 100}], [
            obj('Countdown', [at(0.5, 0, 520, 90, 0, 270)], [
                label('Caption', at(0.5, 1, 520, 40, 0, 10, (0.5, 0)), 'NEXT GIFT IN', 28, '#AEB8C6', 4, True),
                obj('Pill', [stretch(), image('#3A4658', 'Sprites/Ui/Pill')],
                    [label('Time', stretch(10), 'CLAIM NOW', 44, INK, 4, True, id='dTime')]),
            ]),
            button('Claim', at(0.5, 0, 460, 120, 0, 130), 'CLAIM', ORANGE, id='dClaim', size=58),
            button('Close', at(0.5, 0, 460, 120, 0, 130), 'CLOSE', CARD, id='dClose'),
        ]),
        popup,
    ])

# ---- story

def story_panel():
    pages = []
    for blocks in STORY:
        page = {'alignment': 0, 'storyData': []}
        for pic, t, portrait in blocks:
            page['storyData'].append({'storeSprite': pic, 'storyText': t, 'portrait': portrait})
        pages.append(page)
    landscape = obj('StoryBlockLandscape', [at(0.5, 1, 940, 660, 0, 0, (0.5, 1)), {'type': 'StoryItem', 'storyImage': 'sLPicture', 'storyTextMesh': 'sLText'}], [
        obj('Frame', [at(0.5, 1, 860, 484, 0, 0, (0.5, 1)), image('#3A4658', 'Sprites/Ui/Card')],
            [obj('Picture', [stretch(10), image('#FFFFFF', P('StoryPact'))], id='sLPicture')]),
        obj('Text', [at(0.5, 0, 900, 160, 0, 0, (0.5, 0)), text('', 36, INK, 1, False, True, 20)], id='sLText'),
    ], id='sLandscape', active=False)
    portrait = obj('StoryBlockPortrait', [at(0.5, 1, 940, 460, 0, 0, (0.5, 1)), {'type': 'StoryItem', 'storyImage': 'sPPicture', 'storyTextMesh': 'sPText'}], [
        obj('Frame', [at(0, 0.5, 330, 440, 10, 0, (0, 0.5)), image('#3A4658', 'Sprites/Ui/Card')],
            [obj('Picture', [stretch(10), image('#FFFFFF', P('PortraitHandler'))], id='sPPicture')]),
        obj('Text', [at(1, 0.5, 570, 420, -10, 0, (1, 0.5)), text('', 38, INK, 3, False, True, 20)], id='sPText'),
    ], id='sPortrait', active=False)
    page = obj('StoryPage', [rect((0, 0), (1, 1), (0, -40), (0, -280))], id='sPage', active=False)
    return obj('StoryPanel', [
        stretch(), image('#0B0E13', None, True),
        {'type': 'StoryPanel', 'panelName': 'Story', 'storyPageHolder': 'sHolder', 'storyItemLandscape': 'sLandscape',
         'storyItemPortrait': 'sPortrait', 'storyPageTemplate': 'sPage', 'storyPages': pages},
    ], [
        obj('Pages', [stretch()], id='sHolder'),
        landscape, portrait, page,
        label('Hint', at(0.5, 0, 700, 60, 0, 60), 'TAP TO GO ON', 30, '#6E7888', 4, True),
    ])

# ---- vehicle screen

def bar(name, r, fill_id, color, back='#141820C0'):
    return obj(name, [r, image(back, 'Sprites/Ui/Bar')], [
        obj('Fill', [stretch(4), image(color, 'Sprites/Ui/Bar', imageType=1, fillMethod=0, fillOrigin=0, fillAmount=1)], id=fill_id)])

def vehicle_panel():
    return obj('VehicleGamePanel', [
        stretch(),
        {'type': 'VehicleGamePanel', 'panelName': 'VehicleGame'},
        {'type': 'VehicleHud', 'healthFill': 'vHealth', 'carsText': 'vCars', 'timeText': 'vTime', 'crosshair': 'vCross',
         'targetGroup': 'vTarget', 'targetFill': 'vTargetFill'},
    ], [
        obj('Armor', [at(0, 1, 420, 110, 170, -50, (0, 1))], [
            label('Label', at(0, 1, 420, 44, 0, 0, (0, 1)), 'ARMOR', 30, '#F2E8D5', 3, True),
            bar('Bar', at(0, 0, 420, 40, 0, 10, (0, 0)), 'vHealth', '#4CB86A'),
        ]),
        obj('Cars', [at(1, 1, 300, 90, -40, -60, (1, 1)), image('#141820C0', 'Sprites/Ui/Pill')],
            [label('Text', stretch(10), 'CARS 0/0', 40, INK, 4, True, id='vCars')]),
        obj('Time', [at(1, 1, 200, 80, -40, -165, (1, 1)), image('#141820C0', 'Sprites/Ui/Pill')],
            [label('Text', stretch(8), '0:00', 40, INK, 4, True, id='vTime')]),
        obj('Crosshair', [at(0.5, 0.5, 110, 110), image('#FFFFFFD8', 'Sprites/Ui/Ring')], [
            obj('Dot', [at(0.5, 0.5, 14, 14), image('#FFFFFF', 'Sprites/Ui/Circle')])], id='vCross'),
        obj('Target', [at(0.5, 0.5, 220, 60, 0, 110)], [
            label('Label', at(0.5, 1, 220, 30, 0, 0, (0.5, 1)), 'ENEMY CAR', 24, '#FFB08A', 4, True),
            bar('Bar', at(0.5, 0, 220, 24, 0, 0, (0.5, 0)), 'vTargetFill', '#E0402A'),
        ], id='vTarget', active=False),
        label('Hint', at(0.5, 0, 900, 70, 0, 240), 'DRAG TO AIM \u2014 THE GUN FIRES ON ITS OWN', 30, '#F2E8D5C0', 4, True),
    ])

# ---- controllers

def progression():
    missions = [{'id': i, 'levelId': lv, 'missionSprite': None, 'missionSpriteName': pic, 'missionName': name,
                 'missionPrice': price, 'isActive': True, 'missionLevelType': kind, 'UnlockDateTime': ''}
                for i, lv, pic, name, price, kind in MISSIONS]
    rewards = [{'unit': u, 'rewardType': t, 'reward': a, 'itemId': item, 'weaponIndex': idx, 'spriteName': pic}
               for u, t, a, item, idx, pic in DAILY]
    return {
        '_about': 'Missions and the daily gift calendar. The mission controller starts after the UI controller (priority 5), '
                  'whose panels listen for its first change event.',
        'name': 'Progression',
        'components': [],
        'children': [
            obj('MissionController', [{'type': 'MissionController', 'priority': 6, 'missionList': {'missions': missions}}]),
            obj('VehicleLevelController', [{'type': 'VehicleLevelController', 'priority': 7, 'vehicleLevels': [
                {'levelId': 1, 'path': 'VehicleLevels/City_Downtown'}, {'levelId': 2, 'path': 'VehicleLevels/Desert_Convoy'},
                {'levelId': 3, 'path': 'VehicleLevels/City_Harbour'}, {'levelId': 4, 'path': 'VehicleLevels/Desert_Canyon'}]}]),
            obj('DailyRewards', [{'type': 'DailyRewardController'},
                                 {'type': 'DailyRewards', 'rewards': rewards, 'dailyRewardController': 'daily'}], id='daily'),
        ],
    }

if __name__ == '__main__':
    write('MissionPanel', mission_panel())
    write('DailyRewardPanel', daily_panel())
    write('StoryPanel', story_panel())
    write('Progression', progression())
    write('VehicleGamePanel', vehicle_panel())
    print('wrote', PARTS)
