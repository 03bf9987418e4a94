#!/usr/bin/env python3
"""Writes the game-over screen's scene part: content/Scenes/Parts/GameOverPanel.json.

Reference resolution 1080 x 1920 (matched half way), one column that also fits
a landscape screen. Run it, then validate the content.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_parts import image, label, node as obj, write_part  # noqa: E402
import ui_parts  # noqa: E402

OUT = os.path.join("content", "Scenes", "Parts", "GameOverPanel.json")
INK = "#F2E8D5"
DIM = "#9AA5B4"
GOLD = "#F5C542"
ORANGE = "#F28C28"
GREEN = "#3CCB7F"
RED = "#E8484A"
DARK = "#141820"


def rect(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return ui_parts.rect(amin, amax, pos, size, pivot)


def band(y0, y1, width=None, x=0.5):
    """A horizontal band between two heights: full width, or `width` units centred."""
    if width is None:
        return rect((0.04, y0), (0.96, y1))
    return rect((x, y0), (x, y1), size=(width, 0))


def button(name, r, caption, color, oid, ad=False, ink=DARK, size=58):
    children = [label("Label", rect((0, 0), (1, 1), size=(-60, -20)), caption, size, ink, 4, True)]
    if ad:
        children.append(obj("AdTag", [rect((1, 1), (1, 1), (0.5, 0.5), (-30, -4), (86, 46)), image("#141820E6", "Sprites/Ui/Pill")],
                            [label("Text", rect((0, 0), (1, 1)), "AD", 26, INK, 4, True)]))
    return obj(name, [r, image(color, "Sprites/Ui/Button", True), {"type": "UiButton"}], children, oid=oid, active=False)


def money_counter(prefix):
    """Top-right balance: a coin and the number."""
    return obj(prefix + "Money", [rect((1, 1), (1, 1), (1, 1), (-36, -36), (380, 96)), image("#141820B3", "Sprites/Ui/Pill")], [
        obj("Coin", [rect((0, 0.5), (0, 0.5), (0.5, 0.5), (52, 0), (76, 76)), image("#FFFFFF", "Sprites/GameOver/Coin")],
            oid=prefix.lower() + "Coin"),
        label("Amount", rect((0, 0), (1, 1), (0, 0.5), (100, 0), (-124, -16)), "0", 50, GOLD, 5, True,
              oid=prefix.lower() + "MoneyText"),
    ])


def stat_row(y0, y1, name, value_id, money_id, money_color=GOLD):
    children = [label("Name", rect((0, 0), (0.46, 1)), name, 44, DIM, 3, True)]
    if value_id:
        children.append(label("Value", rect((0.46, 0), (0.68, 1)), "", 46, INK, 4, True, oid=value_id))
    children.append(label("Money", rect((0.68, 0), (1, 1)), "", 50, money_color, 5, True, oid=money_id))
    return obj(name.title().replace(" ", ""), [rect((0, y0), (1, y1))], children)


success = obj("SuccessContent", [rect((0, 0), (1, 1))], [
    label("Title", band(0.83, 0.90, 1000), "<b>LEVEL COMPLETE</b>", 104, INK),
    money_counter("Success"),
    obj("Stats", [band(0.61, 0.81, 920), image("#0E1218B3", "Sprites/Ui/Card")], [
        obj("Rows", [rect((0, 0), (1, 1), size=(-90, -40))], [
            stat_row(0.75, 1.0, "LEVEL PRIZE", None, "overLevelMoney"),
            stat_row(0.5, 0.75, "ACCURACY", "overAccuracyValue", "overAccuracyMoney"),
            stat_row(0.25, 0.5, "HEAD SHOTS", "overHeadshotValue", "overHeadshotMoney"),
            stat_row(0.0, 0.25, "EXPLOSIONS", "overExplosionValue", "overExplosionMoney"),
        ]),
    ]),
    obj("Total", [band(0.52, 0.60, 920)], [
        label("Name", rect((0, 0), (0.5, 1), size=(-20, 0)), "TOTAL", 60, INK, 3, True),
        label("Amount", rect((0.4, 0), (1, 1)), "+ 0", 92, GOLD, 5, True, oid="overTotal"),
    ]),
    obj("ProgressBonus", [band(0.30, 0.50, 920)], [
        label("Caption", rect((0, 0.82), (1, 1)), "NEXT REWARD", 38, DIM, 4, True),
        obj("Frame", [rect((0.36, 0.02), (0.36, 0.8), size=(470, 0)), image("#0E1218", "Sprites/Ui/Card")], [
            obj("Item", [rect((0.5, 0.5), (0.5, 0.5), size=(430, 200)), image("#FFFFFF", preserveAspect=True)],
                oid="overProgressItem"),
            obj("Lens", [rect((0, 0), (1, 1), size=(-16, -16)), image("#00000059")], oid="overProgressLens"),
            obj("Cover", [rect((0, 0), (1, 1), size=(-16, -16)),
                          image("#0B0E14B3", imageType=1, fillMethod=1, fillOrigin=1, fillAmount=1)], oid="overProgressFill"),
        ]),
        label("Percent", rect((0.64, 0.02), (1, 0.8)), "%0", 84, ORANGE, 4, True,
              oid="overProgressText"),
    ], oid="overProgressBonus"),
    button("Double", band(0.17, 0.27, 760), "\u25B6  CLAIM x2", GREEN, "overDouble", ad=True),
    button("Continue", band(0.07, 0.14, 520), "CONTINUE", "#3A4454", "overContinue", ink=INK, size=46),
], oid="overSuccess", active=False)

failed = obj("FailedContent", [rect((0, 0), (1, 1))], [
    label("Title", band(0.83, 0.90, 1000), "<b>LEVEL FAILED</b>", 104, RED),
    obj("Picture", [band(0.53, 0.81, 900), image("#FFFFFF", preserveAspect=True)], oid="overFailImage"),
    label("Reason", band(0.43, 0.52, 980), "", 50, INK, 4, False, oid="overFailText"),
    obj("ExtraLives", [band(0.06, 0.42, 900)], [
        label("Offer", rect((0, 0.74), (1, 1)), "Three more bullets to finish the job?", 44, GOLD, 4, True),
        button("Continue", rect((0.08, 0.4), (0.92, 0.7)), "\u25B6  +3 BULLETS", GREEN, "overFailRewarded", ad=True),
        button("GiveUp", rect((0.25, 0.06), (0.75, 0.3)), "GIVE UP", "#3A4454", "overFailGiveUp", ink=INK, size=46),
    ], oid="overExtraLives"),
    button("Restart", band(0.2, 0.3, 700), "\u21BB  RESTART", ORANGE, "overFailRestart"),
], oid="overFailed", active=False)

progress = obj("ProgressContent", [rect((0, 0), (1, 1))], [
    label("Title", band(0.85, 0.91, 1000), "<b>REWARD READY!</b>", 104, GOLD),
    money_counter("Progress"),
    label("ItemName", band(0.77, 0.84, 980), "", 70, INK, 4, True, oid="overProgressName"),
    obj("WeaponFrame", [band(0.44, 0.75, 900), image("#0E1218", "Sprites/Ui/Card")], [
        obj("Picture", [rect((0, 0), (1, 1), size=(-60, -60)), image("#FFFFFF", preserveAspect=True)], oid="overProgressWeapon"),
    ]),
    obj("OutfitFrame", [band(0.40, 0.76, 360), image("#0E1218", "Sprites/Ui/Card")], [
        obj("Picture", [rect((0, 0), (1, 1), size=(-40, -40)), image("#FFFFFF", preserveAspect=True)], oid="overProgressOutfit"),
    ]),
    label("Hint", band(0.33, 0.39, 980), "Unlock it now, or take it half-unlocked and finish it in the store.", 38, DIM),
    button("Unlock", band(0.2, 0.3, 760), "\u25B6  UNLOCK NOW", GREEN, "overProgressRewarded", ad=True),
    button("Later", band(0.08, 0.15, 520), "LATER", "#3A4454", "overProgressContinue", ink=INK, size=46),
], oid="overProgress", active=False)

coins = obj("Coins", [rect((0, 0), (1, 1)), {"type": "CoinBurst", "target": "successCoin", "maxCoins": 24}], oid="overCoins")

panel = {
    "name": "GameOverPanel",
    "components": [
        rect((0, 0), (1, 1)),
        image("#11161DF2", raycast=True),
        {
            "type": "GameOverPanel", "panelName": "GameOver",
            "successContent": "overSuccess", "failedContent": "overFailed", "progressContent": "overProgress",
            "progressBonusLayout": "overProgressBonus",
            "moneyTextMesh": "successMoneyText",
            "progressMoneyTextMesh": "progressMoneyText",
            "gameOverFailImage": "overFailImage", "gameOverFailTextMesh": "overFailText",
            "failImageNames": ["Sprites/GameOver/FailAmmo", "Sprites/GameOver/FailCivilian"],
            "failTexts": ["Out of bullets, and the targets still stand.\nMake every shot count.",
                          "A civilian was hit. The mission is off.\nCheck your target before you fire."],
            "levelCompleteMoneyTextMesh": "overLevelMoney",
            "accuracyRateMoneyTextMesh": "overAccuracyMoney", "accuracyRateValueTextMesh": "overAccuracyValue",
            "headshotMoneyTextMesh": "overHeadshotMoney", "headshotValueTextMesh": "overHeadshotValue",
            "explosionMoneyTextMesh": "overExplosionMoney", "explosionValueTextMesh": "overExplosionValue",
            "totalEarningTextMesh": "overTotal", "totalEarningTransform": "overTotal",
            "rewardedButton": "overDouble", "continueButton": "overContinue",
            "extraLivesContent": "overExtraLives",
            "rewardedFailButton": "overFailRewarded", "continueFailButton": "overFailGiveUp",
            "restartFailButton": "overFailRestart",
            "progressItemImage": "overProgressItem", "progressBlackLens": "overProgressLens",
            "progressFillBar": "overProgressFill", "progressTextMesh": "overProgressText",
            "progressContentItemNameTextMesh": "overProgressName",
            "progressContentWeaponImage": "overProgressWeapon", "progressContentOutfitImage": "overProgressOutfit",
            "progressContentRewardedButton": "overProgressRewarded",
            "progressContentContinueButton": "overProgressContinue",
            "coinsManager": "overCoins",
        },
    ],
    "children": [success, failed, progress, coins],
}

write_part("GameOverPanel", panel, ensure_ascii=False)
print("wrote", OUT)
