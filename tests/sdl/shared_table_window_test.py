#!/usr/bin/env python3
"""Two players in two real windows (each on an X server of its own, real X key events) share one
XDG_DATA_HOME: both reach the Top Forty's name entry, the first takes its name, then the second.
Both names must be kept, and the second window must show the table as saved, its name in it.
Then a third window whose XDG_DATA_HOME is a file must name in its title where it keeps its
files instead."""
import os
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import xvfb  # noqa: E402
from outside_ends_test import (TITLE_SECONDS, STEP_SECONDS, colour_counts,  # noqa: E402
                               entry_table, menu_shown, play_to_name_entry, top_forty_shown,
                               wait_for)
from window_game import Game  # noqa: E402

SAVE_SECONDS = 10
NAMES = ("Ann", "Bob")


def menu_only(counts):
    return menu_shown(counts) and not top_forty_shown(counts)


def find_window(game):
    """The game's window, its title starting "Kelvox" (it may go on to name a folder)."""
    end = time.monotonic() + STEP_SECONDS
    while time.monotonic() < end and game.running():
        found = game.xdotool("search", "--name", "^Kelvox", check=False).split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise RuntimeError("no window appeared")


def start(server, data_home, folder):
    # Both windows play on while the other has the focus.
    config = os.path.join(folder, "kelvox.cfg")
    with open(config, "w") as f:
        f.write("pause_when_away = no\n")
    return Game(KELVOX, folder, server, env={"XDG_DATA_HOME": data_home, "KELVOX_CONFIG": config})


class Player:
    def __init__(self, name, data_home, at_name_entry):
        self.name, self.data_home, self.at_name_entry = name, data_home, at_name_entry
        self.failures, self.err, self.saw_saved_table = [], "", False
        self.enter = threading.Event()
        self.entered = threading.Event()

    def play(self):
        folder = tempfile.mkdtemp(prefix="started-", dir=os.path.dirname(self.data_home))
        with xvfb.Server("1024x768x24") as server, start(server, self.data_home, folder) as game:
            self.play_on(game, server.display)

    def play_on(self, game, display):
        try:
            window = find_window(game)
            key = lambda *keys: game.xdotool("key", "--window", window, *keys)
            play_to_name_entry(game, window)
            game.xdotool("type", "--window", window, self.name)
            self.at_name_entry.wait(STEP_SECONDS * 3)
            if not self.enter.wait(STEP_SECONDS * 3):
                raise RuntimeError("never told to take the name")
            key("Return")
            time.sleep(1.5)
            # Back at the menu, or (after a merge) on the table as saved, waiting for a key.
            self.saw_saved_table = top_forty_shown(colour_counts(display))
            self.entered.set()
            if self.saw_saved_table:
                key("space")
            if not wait_for(display, menu_only, STEP_SECONDS):
                raise RuntimeError("the menu did not come back")
        except Exception as error:  # a step that never came: the run fails, naming it
            self.failures.append(str(error))
            self.entered.set()
        finally:
            status, _, self.err = game.stop(seconds=SAVE_SECONDS)
            if status is None:
                self.failures.append("kelvox did not end")


def two_players(base):
    failures = []
    data_home = os.path.join(base, "data")
    os.makedirs(os.path.join(data_home, "kelvox"))
    table_path = os.path.join(data_home, "kelvox", "kelvox.t40")
    with open(table_path, "w") as f:
        f.write(entry_table("Old"))
    at_name_entry = threading.Barrier(len(NAMES), timeout=TITLE_SECONDS * 3)
    players = [Player(name, data_home, at_name_entry) for name in NAMES]
    threads = [threading.Thread(target=player.play) for player in players]
    for thread in threads:
        thread.start()
    for player in players:  # one after the other: the second typed its name before the first saved
        player.enter.set()
        player.entered.wait(STEP_SECONDS * 6)
    for thread in threads:
        thread.join()
    with open(table_path, "rb") as f:
        table = f.read()
    for player in players:
        failures += ["%s: %s" % (player.name, failure) for failure in player.failures]
        if "cannot save" in player.err:
            failures.append("%s: %s" % (player.name, player.err.strip()))
        if (player.name.encode() + b"\xff") not in table:
            failures.append("%s's name is not in the table" % player.name)
    entries = [table[i:i + 30] for i in range(0, len(table), 30)]
    old = b"".join(e for e in entries if not any(e.startswith(n.encode() + b"\xff") for n in NAMES))
    if len(table) != 1200 or old != entry_table("Old")[:38 * 30].encode():
        failures.append("the old entries were not kept in order: %r" % table[:90])
    if not players[1].saw_saved_table:
        failures.append("the second window did not show the table as saved")
    if players[0].saw_saved_table:
        failures.append("the first window showed a merged table that nothing changed")
    print("two windows: %d names typed, %d kept" %
          (len(NAMES), sum((n.encode() + b"\xff") in table for n in NAMES)))
    return failures


def unusable_user_folder(base):
    """XDG_DATA_HOME a file: the title tells where the files are kept instead."""
    blocker = os.path.join(base, "not-a-folder")
    with open(blocker, "w") as f:
        f.write("a file")
    folder = tempfile.mkdtemp(prefix="started-", dir=base)
    title = ""
    with xvfb.Server("1024x768x24") as server, start(server, blocker, folder) as game:
        try:
            window = find_window(game)
            end = time.monotonic() + STEP_SECONDS
            while "instead" not in title and time.monotonic() < end:
                title = game.xdotool("getwindowname", window, check=False)
                time.sleep(0.2)
        finally:
            err = game.stop(seconds=SAVE_SECONDS)[2]
    failures = []
    told = "kept in %s instead" % os.path.realpath(folder)
    if told not in title:
        failures.append("the title does not name the folder used: %r" % title)
    if err.count(told) != 1:
        failures.append("standard error did not tell it once: %r" % err)
    return failures


def main():
    global KELVOX
    KELVOX = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kelvox-windows-") as base:
        failures = two_players(base) + unusable_user_folder(base)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
