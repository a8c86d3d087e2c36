#!/usr/bin/env python3
"""How long kelvox takes to end after its window is closed through the window manager (openbox's
Alt+F4, under Xvfb): on the title, in the Functions Menu and in a level-1 game, with SDL's dummy
and disk audio. Prints the time from the close key to the process's end; asserts nothing.

    bench/window_close_bench.py build/bin/kelvox build/bin [--runs N]
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "sdl"))
from window_desk import Desk, Game  # noqa: E402

TITLE_SECONDS = 3.0
SETTLE_SECONDS = 1.5
RETRY_SECONDS = 3.0
# Keys from the title to each screen: a key ends the title, Enter chooses the menu's first line.
SCREENS = [("title", []), ("menu", ["space"]), ("game", ["space", "Return"])]


def close_time(desk, kelvox, data_dir, keys, audio, folder_env):
    game = Game(desk, kelvox, data_dir, env=dict(folder_env, **audio))
    try:
        window = game.start()
        time.sleep(TITLE_SECONDS)
        desk.focus(window)
        for key in keys:
            desk.key(key)
            time.sleep(SETTLE_SECONDS)
        # A close key that openbox missed (the window not yet its own) is pressed again.
        for _ in range(3):
            start = time.monotonic()
            desk.key("alt+F4")
            while game.program.poll() is None and time.monotonic() < start + RETRY_SECONDS:
                time.sleep(0.002)
            if game.program.poll() is not None:
                return time.monotonic() - start
        return float("nan")
    finally:
        game.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kelvox")
    parser.add_argument("data_dir")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    desk = Desk()
    audios = [("dummy audio", {"SDL_AUDIODRIVER": "dummy"}),
              ("disk audio", {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.devnull})]
    try:
        print("close key to process end, median of %d (min-max), seconds" % options.runs)
        for screen, keys in SCREENS:
            for audio_name, audio in audios:
                times = [close_time(desk, os.path.abspath(options.kelvox),
                                    os.path.abspath(options.data_dir), keys, audio, {})
                         for _ in range(options.runs)]
                print("  %-6s %-12s %.3f (%.3f-%.3f)" % (screen, audio_name,
                                                         statistics.median(times), min(times),
                                                         max(times)))
    finally:
        desk.close()


if __name__ == "__main__":
    main()
