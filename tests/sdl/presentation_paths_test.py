#!/usr/bin/env python3
"""kelvox in a real window under Xvfb, once through SDL's renderer and once through our own
scaler on the window surface: the Functions Menu must look the same through both, pixel by pixel,
in a 1280x960 window and after a resize to 1000x700 (blended both ways)."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb  # noqa: E402
from window_game import Game, copy_shapes  # noqa: E402
from x_screen import Screen  # noqa: E402

SCREEN = (1920, 1080)
TITLE_SECONDS = 7.0
SETTLE_SECONDS = 1.5
SIZES = [(1280, 960), (1000, 700)]
# A blended pixel may round differently from the renderer's arithmetic by this much in a channel.
BLEND_TOLERANCE = 2


def shots(kelvox, data_dir, server, path):
    """The menu's window pixels at each size, presented through path."""
    pictures = []
    with tempfile.TemporaryDirectory() as folder:
        copy_shapes(data_dir, folder)
        screen = Screen(server.display)
        try:
            with Game(kelvox, folder, server, env={"KELVOX_PRESENT": path}) as game:
                window = game.window(focus=False)
                if window is None:
                    raise RuntimeError("no Kelvox window appeared through " + path)
                time.sleep(TITLE_SECONDS)
                game.xdotool("windowfocus", "--sync", window)
                game.key("space")
                time.sleep(SETTLE_SECONDS)
                for width, height in SIZES:
                    game.xdotool("windowsize", "--sync", window, str(width), str(height))
                    time.sleep(SETTLE_SECONDS)
                    pictures.append(screen.pixels(int(window), 0, 0, width, height))
                game.stop()
        finally:
            screen.close()
    return pictures


def compare(renderer, surface, size):
    failures = []
    worst = 0
    lit = 0
    for y, (row_a, row_b) in enumerate(zip(renderer, surface)):
        for x, (a, b) in enumerate(zip(row_a, row_b)):
            difference = max(abs(p - q) for p, q in zip(a, b))
            worst = max(worst, difference)
            lit += any(b)
            if difference > BLEND_TOLERANCE and len(failures) < 5:
                failures.append("%dx%d: pixel (%d, %d) is %s through the renderer, %s on the "
                                "surface" % (size[0], size[1], x, y, a, b))
    print("%dx%d: largest difference %d, %d pixels lit" % (size[0], size[1], worst, lit))
    if lit < size[0] * size[1] // 2:
        failures.append("%dx%d: the surface's picture is mostly black" % size)
    return failures


def main():
    kelvox, data_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with xvfb.Server("%dx%dx24" % SCREEN) as server:
        renderer = shots(kelvox, data_dir, server, "renderer")
        surface = shots(kelvox, data_dir, server, "surface")
    failures = []
    for size, a, b in zip(SIZES, renderer, surface):
        failures += compare(a, b, size)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
