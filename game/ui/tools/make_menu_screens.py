#!/usr/bin/env python3
"""Writes the scene parts of the screens around the levels: the loading screen
with the consent question, the menu with its map, the settings popup, the
rating popup and the pause controls. The boot scene shares the loading
screen's look, so the start reads as one screen.

    python3 game/ui/tools/make_menu_screens.py   (then run longshot_validate)

The map markers sit on the trail of the map pictures that game_ui_menu_art
draws (game/ui/tools/MenuArtGen.cpp): change both together."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui_parts  # noqa: E402
from ui_parts import image, write_json, write_part as write  # noqa: E402

INK = '#141820'
CARD = '#1E2530'
PANEL = '#2B3442'
CREAM = '#F2E8D5'
ORANGE = '#F28C28'
MUTED = '#9AA5B4'
GREEN = '#4CC46A'


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return ui_parts.rect(amin, amax, pos, size, pivot)


def fill():
    return rect((0, 0), (1, 1), size=(0, 0))


def text(t, size, color=CREAM, bold=False, align=4, **extra):
    return ui_parts.text(t, size, color, align, bold, **extra)


def obj(name, components, children=None, oid=None, active=True):
    return ui_parts.node(name, components, children, oid, None if active else False, active_last=True)


def label(t, size, color=CREAM, bold=True, inset=(-40, -20)):
    return obj('Label', [rect((0, 0), (1, 1), size=inset), text(t, size, color, bold)])


def button(name, t, r, color=PANEL, text_color=CREAM, size=48, oid=None, extra=None, sprite='Sprites/Ui/Button'):
    comps = [r, image(color, sprite, True), {'type': 'UiButton'}] + (extra or [])
    return obj(name, comps, [label(t, size, text_color)] if t else None, oid)


# ---------------------------------------------------------------- loading and boot

def emblem():
    """The crosshair over the title, shared by the boot and loading screens."""
    ring = obj('Ring', [rect((0.5, 0.74), size=(240, 240)), image(ORANGE, 'Sprites/Ui/Ring')])
    h = obj('CrossH', [rect((0.5, 0.74), size=(300, 8)), image(ORANGE)])
    v = obj('CrossV', [rect((0.5, 0.74), size=(8, 300)), image(ORANGE)])
    dot = obj('Dot', [rect((0.5, 0.74), size=(22, 22)), image(CREAM, 'Sprites/Ui/Circle')])
    return [ring, h, v, dot]


# The start shows one bar over two screens: the boot screen fills it to this share
# and the loading screen, in the same look, runs it on to full.
BOOT_SHARE = 0.6


def start_look(bar_id, fill_amount=0):
    """Background, emblem, title, tagline, bar and hint: the one look of the start."""
    return [
        obj('Vignette', [fill(), image('#000000AA', 'Sprites/Ui/Vignette')]),
        *emblem(),
        obj('Title', [rect((0.5, 0.56), size=(900, 170)), text('<b>LONGSHOT</b>', 120)]),
        obj('Tagline', [rect((0.5, 0.49), size=(860, 70)), text('ONE SHOT. ONE TARGET.', 40, ORANGE, True)]),
        obj('BarBack', [rect((0.5, 0.2), size=(640, 36)), image(PANEL, 'Sprites/Ui/Bar')], [
            obj('BarFill', [fill(), image(ORANGE, 'Sprites/Ui/Bar', imageType=1, fillMethod=0, fillOrigin=0,
                                          fillAmount=fill_amount)], oid=bar_id)]),
        obj('Hint', [rect((0.5, 0.255), size=(640, 60)), text('Loading...', 36, MUTED)]),  # above the bar: clear of a banner
    ]


def consent_screen():
    body = ('Longshot is free and shows ads. May we use data about how you play to show ads that suit you? '
            'Either way the game is the same, and you can change your answer in the settings.')
    card = obj('Card', [rect((0.5, 0.5), size=(900, 820)), image(CARD, 'Sprites/Ui/Card', True)], [
        obj('Accent', [rect((0.5, 1), size=(160, 12), pos=(0, -34)), image(ORANGE, 'Sprites/Ui/Pill')]),
        obj('Title', [rect((0.5, 1), pos=(0, -110), size=(800, 100)), text('Your data, your choice', 60, CREAM, True)]),
        obj('Body', [rect((0.5, 1), pos=(0, -330), size=(780, 300)),
                     text(body, 40, MUTED, False, 4, wordWrap=True)]),
        button('Yes', 'YES, SUIT ME', rect((0.5, 0), pos=(0, 250), size=(700, 130)), ORANGE, INK, 50, 'consentYes'),
        button('No', 'NO, THANKS', rect((0.5, 0), pos=(0, 100), size=(700, 120)), PANEL, CREAM, 50, 'consentNo'),
    ])
    return obj('ConsentScreen', [fill(), image('#0B0E13E6', raycast=True),
                                 {'type': 'ConsentScreen', 'yesButton': 'consentYes', 'noButton': 'consentNo'}],
               [card], 'consent', active=False)


def loading_panel():
    # Shown from the game scene's first frame, so it takes over from the boot screen at once.
    return ui_parts.node('LoadingPanel', [fill(), image(CARD, raycast=True),
                                          {'type': 'LoadingPanel', 'panelName': 'Loading', 'loadingFillBar': 'loadFill',
                                           'consentScreen': 'consent', 'waitTime': 3, 'startFill': BOOT_SHARE}],
                         start_look('loadFill', BOOT_SHARE) + [consent_screen()], active=True, active_last=True)


def boot_scene():
    canvas = obj('BootCanvas', [{'type': 'Canvas', 'referenceResolution': [1080, 1920], 'matchWidthOrHeight': 0.5}],
                 [obj('Background', [fill(), image(CARD)])] + start_look('bar'))
    return {'_about': 'The boot screen: loads GameScene behind a bar that fills in a little over a second. '
                      'It has the loading screen\'s look (game/ui/tools/make_menu_screens.py), so the start '
                      'reads as one screen.',
            'objects': [canvas, {'name': 'MainLoader', 'components': [
                {'type': 'MainLoader', 'loaderFillBar': 'bar', 'sceneName': 'GameScene',
                 'barShare': BOOT_SHARE}]}]}


# ---------------------------------------------------------------- menu

HOLDER_W, HOLDER_H, ZONE_H = 900, 2700, 450  # a zone's height of land below and above the four zones
MARKER_XS = [-260, -60, 170, 300, 120]
CHAPTERS = ['Italy', 'America', 'Tropic', 'Siberia', 'Italy II', 'America II', 'Tropic II', 'Siberia II',
            'City I', 'City II', 'City III', 'City IV']


def marker_position(i):
    """Marker i relative to the map holder's centre (the same trail as MenuArtGen.cpp)."""
    zone, k = divmod(i, 5)
    x = MARKER_XS[k] if zone % 2 == 0 else -MARKER_XS[k]
    y = ZONE_H * (zone + 1) + 70 + 78 * k
    return [x, y - HOLDER_H / 2]


def marker(i):
    mid = 'mk%d' % i
    return obj('Marker%d' % (i + 1), [rect(pos=marker_position(i), size=(96, 96)),
                                      {'type': 'MissionCompleteImageController', 'levelNumberTextMesh': mid + 'Text',
                                       'circleFillImage': mid + 'Circle', 'circleCanvasGroup': mid + 'Pulse',
                                       'timesImage': mid + 'Done', 'defaultColor': '#3A4454',
                                       'successColor': '#2F9E55'}], oid=mid, children=[
        obj('Pulse', [rect(size=(150, 150)), {'type': 'CanvasGroup', 'alpha': 0}], [
            obj('Glow', [fill(), image(ORANGE + 'CC', 'Sprites/Ui/Ring')])], oid=mid + 'Pulse'),
        obj('Base', [rect(size=(96, 96)), image(CREAM, 'Sprites/Ui/Circle')]),
        obj('Circle', [rect(size=(84, 84)), image('#3A4454', 'Sprites/Ui/Circle')], oid=mid + 'Circle'),
        obj('Number', [rect(size=(80, 60)), text(str(i + 1), 40, CREAM, True)], oid=mid + 'Text'),
        obj('Done', [rect(pos=(30, 30), size=(52, 52)), image('#E8533A', 'Sprites/Menu/Times')], oid=mid + 'Done',
            active=False),
    ])


def menu_panel():
    # Each zone's centre at the frame's centre.
    offsets = [[0, HOLDER_H / 2 - ZONE_H * (z + 1) - ZONE_H / 2] for z in range(4)]
    holder = obj('MapHolder', [rect(size=(HOLDER_W, HOLDER_H), pos=offsets[0]), image('#FFFFFF', 'Sprites/Maps/Map0')],
                 [marker(i) for i in range(20)], 'mapHolder')
    # From 490 above the bottom to 180 below the top.
    frame = obj('MapFrame', [rect((0.5, 0), (0.5, 1), pos=(0, 155), size=(940, -670)), image(CREAM, 'Sprites/Ui/Card')], [
        obj('Window', [rect((0, 0), (1, 1), size=(-20, -20)), image(INK, 'Sprites/Ui/Card', True),
                       {'type': 'UiMask', 'showMaskGraphic': True}], [holder]),
    ])
    top = obj('TopBar', [rect((0.5, 1), pos=(0, -110), size=(1000, 150))], [
        obj('LevelPill', [rect((0.5, 0.5), pos=(0, 0), size=(560, 120)), image(INK + 'D9', 'Sprites/Ui/Pill')], [
            obj('Level', [rect((0, 0), (1, 1), size=(-60, -20)), text('LEVEL 1', 64, ORANGE, True)], oid='menuLevel')]),
        # The story screen's button (its StoryButton opens the story).
        button('Story', None, rect((0, 0.5), pos=(70, 0), size=(120, 120)), INK + 'D9',
               extra=[{'type': 'StoryButton'}], sprite='Sprites/Ui/Circle') | {
            'children': [obj('Book', [rect(size=(76, 76)), image(CREAM, 'Sprites/Progression/IconStory')])]},
        button('Settings', None, rect((1, 0.5), pos=(-70, 0), size=(120, 120)), INK + 'D9',
               extra=[{'type': 'UiAction', 'action': 2, 'argument': 'Settings'}], sprite='Sprites/Ui/Circle') | {
            'children': [obj('Gear', [rect(size=(76, 76)), image(CREAM, 'Sprites/Menu/Gear')])]},
    ])
    play = obj('PlayPulse', [rect((0.5, 0), pos=(0, 405), size=(520, 140)),
                             {'type': 'UIAnimation', 'scaleFactor': 1.06, 'time': 0.6, 'tweenType': 15,
                              'isPingPongLoop': True}], [
        button('Play', 'PLAY', rect(size=(520, 140)), ORANGE, INK, 64, 'menuPlay')])
    # The row's bottom edge sits at its anchored y: 150, or 200 over a banner.
    row = obj('BottomRow', [rect((0.5, 0), pos=(0, 150), size=(1000, 120), pivot=(0.5, 0))], [
        button('Store', 'STORE', rect((0.5, 0.5), pos=(-340, 0), size=(300, 120)), INK + 'E6', CREAM, 46,
               extra=[{'type': 'UiAction', 'action': 0, 'argument': 'Store'}]),
        button('Contracts', 'MISSIONS', rect((0.5, 0.5), pos=(0, 0), size=(300, 120)), INK + 'E6', CREAM, 46,
               extra=[{'type': 'UiAction', 'action': 0, 'argument': 'Mission'}]),
        button('DailyGift', 'GIFT', rect((0.5, 0.5), pos=(340, 0), size=(300, 120)), INK + 'E6', ORANGE, 46,
               'menuGift', extra=[{'type': 'UiAction', 'action': 0, 'argument': 'DailyReward'}]),
    ], 'menuBottom')
    comps = [fill(), {'type': 'MenuPanel', 'panelName': 'Menu', 'playButton': 'menuPlay', 'levelText': 'menuLevel',
                      'missionCompleteImageControllers': ['mk%d' % i for i in range(20)],
                      'mapSprites': ['Sprites/Maps/Map%d' % i for i in range(3)], 'mapHolderImage': 'mapHolder',
                      'mapHolder': 'mapHolder', 'mapOffsets': offsets, 'dailyGiftButton': 'menuGift',
                      'bottomHolder': 'menuBottom'}]
    return obj('MenuPanel', comps, [frame, top, play, row], active=False)


# ---------------------------------------------------------------- settings

def toggle(name, tid, y):
    return obj(name, [rect((1, 1), pos=(-130, y), size=(160, 80)), image('#5A6472', 'Sprites/Ui/Pill', True),
                      {'type': 'UiToggle', 'isOn': True, 'knob': tid + 'Knob', 'background': tid,
                       'knobOffX': -40, 'knobOnX': 40, 'onColor': GREEN, 'offColor': '#5A6472'}],
               [obj('Knob', [rect(pos=(40, 0), size=(64, 64)), image(CREAM, 'Sprites/Ui/Circle')], oid=tid + 'Knob')],
               tid)


def row_label(t, y):
    return obj('Label', [rect((0, 1), pos=(300, y), size=(520, 80)), text(t, 44, CREAM, False, 3)])


def settings_popup():
    rows = []
    for i, (t, tid) in enumerate([('Sound effects', 'sfxToggle'), ('Music', 'musicToggle'),
                                  ('Personalised ads', 'consentToggle')]):
        y = -175 - 95 * i
        rows += [row_label(t, y) | {'name': t.replace(' ', '') + 'Label'}, toggle(t.replace(' ', '') + 'Switch', tid, y)]
    y = -175 - 95 * 3
    slider = obj('SensitivitySlider', [rect((0.5, 1), pos=(-40, y - 75), size=(600, 60)),
                                       image('#00000001', raycast=True),
                                       {'type': 'ValueSlider', 'minValue': 0.25, 'maxValue': 2.5, 'value': 1,
                                        'fill': 'sensFill', 'knob': 'sensKnob'}], [
        obj('Track', [rect((0, 0.5), (1, 0.5), size=(0, 18)), image('#5A6472', 'Sprites/Ui/Bar')], [
            obj('Fill', [fill(), image(ORANGE, 'Sprites/Ui/Bar', imageType=1, fillMethod=0, fillOrigin=0,
                                       fillAmount=0.33)], oid='sensFill')]),
        obj('Knob', [rect((0.33, 0.5), size=(60, 60)), image(CREAM, 'Sprites/Ui/Circle')], oid='sensKnob'),
    ], 'sensSlider')
    rows += [row_label('Aim sensitivity', y) | {'name': 'SensitivityLabel'},
             obj('SensitivityValue', [rect((1, 1), pos=(-130, y), size=(200, 80)), text('1.00x', 44, ORANGE, True)],
                 oid='sensText'),
             slider]
    buttons = [
        button('Resume', 'RESUME', rect((0.5, 0), pos=(0, 240), size=(700, 120)), ORANGE, INK, 50, 'setResume'),
        # Restart is shown in a level only; the row centres what it shows.
        obj('ButtonRow', [rect((0.5, 0), pos=(0, 95), size=(740, 110))], [
            button('Restart', 'RESTART', rect(pos=(-185, 0), size=(340, 110)), PANEL, CREAM, 42, 'setRestart'),
            button('Menu', 'MAIN MENU', rect(pos=(185, 0), size=(340, 110)), PANEL, CREAM, 42, 'setMenu'),
        ]),
    ]
    buttons[0]['children'][0]['id'] = 'setResumeText'
    card = obj('Card', [rect(size=(900, 900)), image(CARD, 'Sprites/Ui/Card', True), {'type': 'BannerClearance'}], [
        obj('Accent', [rect((0.5, 1), size=(160, 12), pos=(0, -34)), image(ORANGE, 'Sprites/Ui/Pill')]),
        obj('Title', [rect((0.5, 1), pos=(0, -95), size=(700, 100)), text('SETTINGS', 64, CREAM, True)], oid='setTitle'),
    ] + rows + buttons)
    comps = [fill(), {'type': 'SettingsPopup', 'popupName': 'Settings', 'sfxToggle': 'sfxToggle',
                      'musicToggle': 'musicToggle', 'consentToggle': 'consentToggle',
                      'sensitivitySlider': 'sensSlider', 'sensitivityText': 'sensText',
                      'restartLevelButton': 'setRestart', 'menuButton': 'setMenu', 'resumeButton': 'setResume',
                      'titleText': 'setTitle', 'resumeText': 'setResumeText', 'isOnSfx': True, 'isOnMusic': True}]
    return obj('SettingsPopup', comps, [card], active=False)


# ---------------------------------------------------------------- rating

def rate_popup():
    stars = []
    for i in range(5):
        stars.append(obj('Star%d' % (i + 1), [rect((0.5, 0.5), pos=(-300 + 150 * i, 0), size=(130, 130)),
                                               image('#FFFFFF59', 'Sprites/Menu/Star', True),
                                               # An answered star keeps its light (no disabled tint).
                                               {'type': 'UiButton', 'pressedScale': 0.85, 'disabledColor': '#FFFFFF'}],
                         oid='star%d' % i))
    card = obj('Card', [rect(size=(900, 760)), image(CARD, 'Sprites/Ui/Card', True), {'type': 'BannerClearance'}], [
        obj('Accent', [rect((0.5, 1), size=(160, 12), pos=(0, -34)), image(ORANGE, 'Sprites/Ui/Pill')]),
        obj('Title', [rect((0.5, 1), pos=(0, -110), size=(780, 100)), text('Enjoying Longshot?', 62, CREAM, True)]),
        obj('Continue', [rect((0.5, 1), pos=(0, -230), size=(780, 120))], [
            obj('Ask', [fill(), text('Tap a star to tell us how we are doing.', 40, MUTED, False, 4, wordWrap=True)])],
            'rateContinue'),
        obj('Stars', [rect((0.5, 0), pos=(0, 300), size=(780, 140))], stars),
        obj('Thanks', [rect((0.5, 0), pos=(0, 110), size=(780, 140)),
                       text('Thank you!', 44, ORANGE, True, 4, wordWrap=True)], oid='rateThanks', active=False),
    ])
    comps = [fill(), {'type': 'RateUsPopup', 'popupName': 'RateUs', 'lastStar': 'star4',
                      'otherStar': ['star0', 'star1', 'star2', 'star3'], 'continueObject': 'rateContinue',
                      'thanksTextMesh': 'rateThanks', 'litColor': '#FFC633'}]
    return obj('RateUsPopup', comps, [card], active=False)


# ---------------------------------------------------------------- pause

def pause_controls():
    pause = obj('PauseButton', [rect((0, 1), pos=(90, -90), size=(110, 110)), image(INK + 'B3', 'Sprites/Ui/Circle', True),
                                {'type': 'UiButton'}],
                [obj('Icon', [rect(size=(56, 56)), image(CREAM, 'Sprites/Menu/Pause')])], 'pauseButton', active=False)
    return obj('PauseControls', [fill(), {'type': 'PauseControls', 'pauseButton': 'pauseButton',
                                          'settingsPopup': 'Settings'}], [pause])


if __name__ == '__main__':
    write('LoadingPanel', loading_panel())
    write('MenuPanel', menu_panel())
    write('SettingsPopup', settings_popup())
    write('RateUsPopup', rate_popup())
    write('PauseControls', pause_controls())
    write_json(os.path.join('Scenes', 'Boot.json'), boot_scene())
