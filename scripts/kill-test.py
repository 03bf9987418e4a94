#!/usr/bin/env python3
"""Kills the game (SIGKILL) at random moments while it plays levels and claims
daily rewards, and checks after every kill that the save still opens, the level
never goes back, and money and owned items agree with the claims on record.

    scripts/kill-test.py --runs 1000 [--binary build/app/longshot/longshot] [--seed 1]

Prints one line per 50 runs and a summary; exits 1 on the first inconsistency
(its data folder is kept and named). Purchases are not driven yet: the bot has
no store path to tap."""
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
    owned = set()
    items = save.get("owned") or {}  # nothing owned is stored before the store first saves
    for weapon in items.get("databaseWeaponItems", []):
        if weapon.get("isPurchased"):
            owned.add("weapon %d" % weapon["id"])
        for skin in weapon.get("databaseSkinItems", []):
            if skin.get("isPurchased"):
                owned.add("skin %d/%d" % (weapon["id"], skin["index"]))
    for outfit in items.get("databaseOutfitItems", []):
        if outfit.get("isPurchased"):
            owned.add("outfit %d" % outfit["id"])
    return {"level": save["level"], "money": save["money"], "claims": (save.get("settings") or {}).get("LastReward", 0),
            "owned": owned}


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
    counts = {"play": 0, "claim": 0, "killed": 0, "finished": 0, "claims seen": 0, "levels seen": 0}
    clock = claimClock = 0.0  # hours the claim runs shift the wall clock; that of the last claim on record
    prev = None
    started = time.time()

    def fail(run, why):
        print("run %d: INCONSISTENT: %s (data folder kept: %s; last command: %s)" % (run, why, data, " ".join(cmd)))
        sys.exit(1)

    players = 1
    typical = {"play": 1.0, "claim": 0.1}  # seconds a whole run takes, learnt as runs end
    for run in range(1, args.runs + 1):
        if prev is not None and prev["claims"] >= 7:
            # The week of rewards is used up: a new player, so claims keep happening.
            subprocess.run(["rm", "-rf", data])
            data = tempfile.mkdtemp(prefix="longshot-kill-")
            prev, clock, claimClock = None, 0.0, 0.0
            players += 1
        mode = "claim" if rng.random() < 0.4 else "play"
        counts[mode] += 1
        if mode == "claim":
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
        else:
            counts["finished"] += 1
            if calibrate:
                typical[mode] = 0.5 * typical[mode] + 0.5 * (time.time() - begun)
        proc.wait()

        if not os.path.exists(os.path.join(data, "settings.db")):
            if prev is not None:
                fail(run, "the save is gone")
            continue  # killed before the game made its save: nothing to check yet
        # The save opens as it is: nothing was set aside, the file is sound.
        damaged = [f for f in os.listdir(data) if f.startswith("settings.damaged-")]
        if damaged:
            fail(run, "the save was set aside as damaged: %s" % damaged)
        try:
            # The game first (it rolls back a journal the kill left), then SQLite's own check.
            now = snapshot(args.binary, data)
            check = integrity(data)
        except Exception as e:  # noqa: BLE001 - any failure to read is the finding
            fail(run, "the save doesn't open: %s" % e)
        if check != "ok":
            fail(run, "integrity check: %s" % check)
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
    print("kill test: %d runs (%d play, %d claim) over %d players, %d killed mid-run, %d ended before the kill; "
          "%d levels and %d daily claims landed; 0 damaged saves, 0 inconsistencies; %.0f s" %
          (args.runs, counts["play"], counts["claim"], players, counts["killed"], counts["finished"],
           counts["levels seen"], counts["claims seen"], time.time() - started))
    if not args.keep:
        subprocess.run(["rm", "-rf", data])


if __name__ == "__main__":
    main()
