#!/usr/bin/env python3
"""Kills the game (SIGKILL) at random moments while it plays levels, claims
daily rewards and shops in the store, and checks after every kill that the save
still opens, the level never goes back, money and owned items agree with the
claims on record, and every item bought was paid for (and every payment bought one).

    scripts/kill-test.py --runs 1000 [--binary build/app/longshot/longshot] [--seed 1]

Prints one line per 50 runs and a summary; exits 1 on the first inconsistency
(its data folder is kept and named). Shopping runs use a save of their own that
starts with a random balance and gets a new one once the bot can buy nothing more.

Last figures (3 at once, seeds 201, 211, 203): 1000 runs (372 play, 273 claim, 355 buy), 774 killed
mid-run (302 while shopping); 2052 levels, 105 daily claims and 452 purchases landed over 91
balances; 0 damaged saves, 0 inconsistencies."""
import argparse
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def snapshot(binary, data):
    """The save as --print-save shows it, or raises with why it can't be read."""
    out = subprocess.run([binary, "--headless", "--data-dir", data, "--print-save"], capture_output=True, text=True,
                         timeout=60, env=ENV)
    if out.returncode != 0:
        raise RuntimeError("--print-save failed (%d): %s" % (out.returncode, out.stderr[-400:]))
    save = json.loads(out.stdout)
    owned, upgrades = set(), {}
    items = save.get("owned") or {}  # nothing owned is stored before the store first saves
    for weapon in items.get("databaseWeaponItems", []):
        if weapon.get("isPurchased"):
            owned.add("weapon %d" % weapon["id"])
            upgrades[weapon["id"]] = weapon.get("currentUpgradeLevel", 0)
        for skin in weapon.get("databaseSkinItems", []):
            if skin.get("isPurchased"):
                owned.add("skin %d/%d" % (weapon["id"], skin["index"]))
    for outfit in items.get("databaseOutfitItems", []):
        if outfit.get("isPurchased"):
            owned.add("outfit %d" % outfit["id"])
    return {"level": save["level"], "money": save["money"], "claims": (save.get("settings") or {}).get("LastReward", 0),
            "owned": owned, "upgrades": upgrades}


def catalogue():
    """Money prices of the items and of each weapon's upgrade levels, as the store sells them."""
    with open(os.path.join(ROOT, "content", "Configs", "DatabaseConfig.json")) as f:
        db = json.load(f)["database"]
    prices, upgrades = {}, {}
    for weapon in db["databaseWeaponItems"]:
        prices["weapon %d" % weapon["id"]] = weapon["price"] if weapon["priceType"] == 0 else 0
        for skin in weapon["databaseSkinItems"]:
            prices["skin %d/%d" % (weapon["id"], skin["index"])] = skin["price"] if skin["priceType"] == 0 else 0
        upgrades[weapon["id"]] = [u["price"] for u in weapon.get("databaseUpgradeItems", [])]
    for outfit in db["databaseOutfitItems"]:
        prices["outfit %d" % outfit["id"]] = outfit["price"] if outfit["priceType"] == 0 else 0
    return prices, upgrades


def new_shopper(data, money):
    """A save past its first run with this balance, written as the game stores it."""
    subprocess.run(["rm", "-rf", data])
    os.makedirs(data)
    db = sqlite3.connect(os.path.join(data, "settings.db"))
    db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID")
    db.executemany("INSERT INTO settings (key, kind, value) VALUES (?, 0, ?)", [("RemoveAllPrefs2", 1), ("Money", money)])
    db.commit()
    db.close()


def integrity(data):
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(data, "settings.db"), uri=True)
    try:
        return db.execute("PRAGMA quick_check").fetchone()[0]
    finally:
        db.close()


ENV = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "app", "longshot", "longshot"))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", action="store_true", help="keep the data folder at the end")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    data = tempfile.mkdtemp(prefix="longshot-kill-")
    counts = {"play": 0, "claim": 0, "buy": 0, "killed": 0, "finished": 0, "claims seen": 0, "levels seen": 0,
              "purchases": 0, "balances": 0, "buys killed": 0}
    prices, upgradePrices = catalogue()
    shop = tempfile.mkdtemp(prefix="longshot-kill-shop-")
    shopPrev = None  # the shopping save before the run, as the game reads it
    clock = claimClock = 0.0  # hours the claim runs shift the wall clock; that of the last claim on record
    prev = None
    started = time.time()

    def fail(run, why):
        print("run %d: INCONSISTENT: %s (data folder kept: %s; last command: %s)" %
              (run, why, shop if mode == "buy" else data, " ".join(cmd)))
        sys.exit(1)

    def open_save(run, folder, what):
        # The save opens as it is: nothing was set aside, the file is sound.
        damaged = [f for f in os.listdir(folder) if f.startswith("settings.damaged-")]
        if damaged:
            fail(run, "%s was set aside as damaged: %s" % (what, damaged))
        try:
            # The game first (it rolls back a journal the kill left), then SQLite's own check.
            now = snapshot(args.binary, folder)
            check = integrity(folder)
        except Exception as e:  # noqa: BLE001 - any failure to read is the finding
            fail(run, "%s doesn't open: %s" % (what, e))
        if check != "ok":
            fail(run, "integrity check of %s: %s" % (what, check))
        return now

    def check_shop(run, before):
        now = open_save(run, shop, "the shopping save")
        if now["money"] < 0:
            fail(run, "negative money %d" % now["money"])
        if not now["owned"] >= before["owned"]:
            fail(run, "owned items were lost: %s" % sorted(before["owned"] - now["owned"]))
        bought = now["owned"] - before["owned"]
        spent = sum(prices.get(item, 0) for item in bought)
        if any(item not in prices for item in bought):
            fail(run, "owned items not in the catalogue: %s" % sorted(i for i in bought if i not in prices))
        levels = 0
        for weapon, level in now["upgrades"].items():
            was = before["upgrades"].get(weapon, 0)
            if level < was:
                fail(run, "weapon %d's upgrade went back from %d to %d" % (weapon, was, level))
            spent += sum(upgradePrices.get(weapon, [])[was + 1:level + 1])
            levels += level - was
        # An item and its payment land together: neither without the other.
        if now["money"] + spent != before["money"]:
            fail(run, "money %d -> %d but the items bought (%s) cost %d" %
                 (before["money"], now["money"], ", ".join(sorted(bought)) or "none", spent))
        counts["purchases"] += len([i for i in bought if prices.get(i, 0) > 0]) + levels
        now["spent"] = spent if proc.returncode == 0 else None  # a whole run that bought nothing: the balance is used up
        return now

    players = 1
    typical = {"play": 1.0, "claim": 0.1, "buy": 0.1}  # seconds a whole run takes, learnt as runs end
    for run in range(1, args.runs + 1):
        if prev is not None and prev["claims"] >= 7:
            # The week of rewards is used up: a new player, so claims keep happening.
            subprocess.run(["rm", "-rf", data])
            data = tempfile.mkdtemp(prefix="longshot-kill-")
            prev, clock, claimClock = None, 0.0, 0.0
            players += 1
        pick = rng.random()
        mode = "buy" if pick < 0.35 else "claim" if pick < 0.6 else "play"
        if mode == "play" and (prev is None or prev["claims"] == 0):
            # Nothing claimed yet: the first day is due, and a level run would claim it.
            mode = "claim"
        if mode == "buy" and (shopPrev is None or shopPrev["money"] < 1000 or shopPrev.get("spent") == 0):
            # A new balance once the last bought nothing more (or too little is left to buy anything).
            new_shopper(shop, rng.randrange(1000, 60000))
            shopPrev = snapshot(args.binary, shop)
            counts["balances"] += 1
        counts[mode] += 1
        if mode == "buy":
            cmd = [args.binary, "--headless", "--no-ads", "--data-dir", shop, "--panel", "Store", "--bot",
                   "--max-seconds", "30"]
            wait = rng.uniform(0.003, 0.95 * typical["buy"])
        elif mode == "claim":
            # 25 hours after the last claim that landed: inside the 24 to 48 hour window, so a
            # killed claim is simply claimed again (a missed day would restart the calendar).
            clock = claimClock + 25
            cmd = [args.binary, "--headless", "--data-dir", data, "--panel", "DailyReward", "--bot",
                   "--clock-offset-hours", str(clock), "--max-seconds", "6"]
            wait = rng.uniform(0.003, 0.95 * typical["claim"])
        else:
            # At the clock of the last claim: no day is due, so the bot's pass over the daily
            # reward panel (shown once a run from level 4) claims nothing in a level run.
            cmd = [args.binary, "--headless", "--data-dir", data, "--bot", "--levels", "10", "--max-seconds", "900",
                   "--clock-offset-hours", str(claimClock), "--seed", str(rng.randrange(1 << 30))]
            wait = rng.uniform(0.003, 0.95 * typical["play"])
        # Every tenth run of a kind plays to its end: the kill moments follow how long a whole
        # run of that kind takes on this machine.
        calibrate = counts[mode] % 10 == 1
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV)
        begun = time.time()
        while proc.poll() is None and (calibrate or time.time() - begun < wait):
            time.sleep(0.002)
        if proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            counts["killed"] += 1
            counts["buys killed"] += mode == "buy"
        else:
            counts["finished"] += 1
            if calibrate:
                typical[mode] = 0.5 * typical[mode] + 0.5 * (time.time() - begun)
        proc.wait()

        if mode == "buy":
            shopPrev = check_shop(run, shopPrev)
            continue
        if not os.path.exists(os.path.join(data, "settings.db")):
            if prev is not None:
                fail(run, "the save is gone")
            continue  # killed before the game made its save: nothing to check yet
        now = open_save(run, data, "the save")
        if prev is not None:
            if now["level"] < prev["level"]:
                fail(run, "the level went back from %d to %d" % (prev["level"], now["level"]))
            if not now["owned"] >= prev["owned"]:
                fail(run, "owned items were lost: %s" % sorted(prev["owned"] - now["owned"]))
            if now["money"] < 0:
                fail(run, "negative money %d" % now["money"])
            # The starting items appear when the store first saves; only later changes are rewards.
            gained = now["money"] != prev["money"] or (prev["owned"] and now["owned"] != prev["owned"])
            if now["claims"] < prev["claims"]:
                fail(run, "the claimed day went back from %d to %d" % (prev["claims"], now["claims"]))
            if mode == "claim":
                # A claim and its reward land together: a day on record has its reward, and no reward comes without one.
                if now["claims"] > prev["claims"] + 1:
                    fail(run, "two days claimed in one run")
                if now["claims"] == prev["claims"] + 1 and not gained:
                    fail(run, "day %d recorded without its reward" % now["claims"])
                if now["claims"] == prev["claims"] and gained:
                    fail(run, "a reward without its day on record (money %d -> %d)" % (prev["money"], now["money"]))
            else:
                if now["claims"] != prev["claims"]:
                    fail(run, "a level run changed the claimed days")
                if now["money"] < prev["money"]:
                    fail(run, "a level run lost money %d -> %d" % (prev["money"], now["money"]))
            counts["claims seen"] += now["claims"] - prev["claims"]
            counts["levels seen"] += now["level"] - prev["level"]
        if mode == "claim" and (prev is None or now["claims"] > prev["claims"]):
            claimClock = clock
        prev = now
        if run % 50 == 0:
            print("run %d: level %d, money %d, claimed day %d, %d owned; %.0f s" %
                  (run, now["level"], now["money"], now["claims"], len(now["owned"]), time.time() - started), flush=True)
    print("kill test: %d runs (%d play, %d claim, %d buy) over %d players and %d shopping balances, %d killed mid-run (%d "
          "while shopping), %d ended before the kill; %d levels, %d daily claims and %d purchases landed; 0 damaged saves, "
          "0 inconsistencies; %.0f s" %
          (args.runs, counts["play"], counts["claim"], counts["buy"], players, counts["balances"], counts["killed"],
           counts["buys killed"],
           counts["finished"], counts["levels seen"], counts["claims seen"], counts["purchases"], time.time() - started))
    if not args.keep:
        subprocess.run(["rm", "-rf", data, shop])


if __name__ == "__main__":
    main()
