#!/usr/bin/env python3
"""The installed Hall: `cmake --install` into a DESTDIR, then the installed kelvox-hall, started
from another folder, replays with the installed kelvox-sim and the installed shape files, and
keeps its SQLite file in $XDG_DATA_HOME/kelvox by default.

usage: hall_installed_test.py BUILD_DIR"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "install"))
from hall_support import Hall, Recorder, check, game_script, run_test  # noqa: E402
from installed import cache_value, install  # noqa: E402


def main(build_dir):
    with tempfile.TemporaryDirectory() as root:
        prefix = install(build_dir, os.path.join(root, "dest"))
        programs = os.path.join(prefix, cache_value(build_dir, "KELVOX_HALL_BINDIR"))
        hall, sim = (os.path.join(programs, name) for name in ("kelvox-hall", "kelvox-sim"))
        recorder = Recorder(sim, os.path.join(prefix, "share", "kelvox"))
        try:
            recording, games = recorder.record(game_script([(25, "Ada")]))
        finally:
            recorder.close()
        data_home = os.path.join(root, "data")
        os.environ["XDG_DATA_HOME"] = data_home
        os.chdir(root)
        server = Hall(hall, "sqlite:" + os.path.join(root, "first.sqlite3"))
        code, answer = server.send(recording)
        check(code == 202, "POST: %s %s" % (code, answer))
        verdict = server.verdict(answer["id"])
        check(verdict["status"] == "verified" and
              [(g["name"], g["score"]) for g in verdict["games"]] ==
              [(g["name"], g["score"]) for g in games], "verdict %s for %s" % (verdict, games))
        check(server.stop() == 0, "SIGTERM: not status 0")
        default = subprocess.Popen([hall, "serve", "--listen", "127.0.0.1:0"],
                                   stdout=subprocess.PIPE, text=True)
        default.stdout.readline()
        default.terminate()
        check(default.wait(timeout=30) == 0, "the default serve did not end with 0")
        check(os.path.exists(os.path.join(data_home, "kelvox", "hall.sqlite3")),
              "no database in $XDG_DATA_HOME/kelvox")
    print("the installed Hall replays with the installed simulator")
    return 0


if __name__ == "__main__":
    run_test(main, sys.argv[1:2])
