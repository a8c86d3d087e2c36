#!/usr/bin/env python3
"""A recording made by kelvox-sim --record holds its words and starting files: replayed in the
simulator and in the window from a folder with other files, it plays the same games on its own
files (the window to its close, look for look) and leaves the folder's files as they were.

usage: self_contained_replay_test.py KELVOX_SIM DATA_DIR [KELVOX]"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from hall_support import Recorder, check, game_script, run_test, table_bytes


def folder_bytes(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}


def main(sim, data_dir, window=None):
    recorder = Recorder(sim, data_dir)
    player = tempfile.mkdtemp(prefix="kelvox-player-")
    try:
        recording, games = recorder.record(game_script([(30, "Ada"), (12, "Bob")]))
        check([g["name"] for g in games] == ["Ada", "Bob"], "the run itself: %s" % games)
        with open(os.path.join(player, "session.script"), "w") as out:
            out.write(recording)
        # The player's own table holds nothing a level-1 game could beat.
        with open(os.path.join(player, "kelvox.t40"), "wb") as out:
            out.write(table_bytes([("Champion", 9, 500000)] * 40))
        shutil.copy(os.path.join(data_dir, "kelvox.ega"), player)
        before = folder_bytes(player)

        run = subprocess.run([os.path.abspath(sim), "--script", "session.script", "--games",
                              os.path.join(recorder.dir, "replayed.jsonl")], cwd=player,
                             capture_output=True, text=True, timeout=120)
        check(run.returncode == 0, "the simulator's replay: %d %s" % (run.returncode, run.stderr))
        with open(os.path.join(recorder.dir, "replayed.jsonl")) as out:
            replayed = [json.loads(line) for line in out]
        check(replayed == games, "the simulator replayed %s, not %s" % (replayed, games))
        check(folder_bytes(player) == before, "the simulator's replay changed the player's files")

        if window:
            env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                       XDG_CONFIG_HOME=os.path.join(recorder.dir, "config"))
            run = subprocess.run([os.path.abspath(window), "--replay", "session.script"],
                                 cwd=player, env=env, capture_output=True, text=True, timeout=200)
            check(run.returncode == 0, "the window's replay: %d %s" % (run.returncode, run.stderr))
            check(folder_bytes(player) == before, "the window's replay changed the player's files")
    finally:
        recorder.close()
        shutil.rmtree(player, ignore_errors=True)
    print("a simulator's recording replays on its own files in the simulator%s" %
          (" and the window" if window else ""))
    return 0


if __name__ == "__main__":
    run_test(main, sys.argv[1:4])
