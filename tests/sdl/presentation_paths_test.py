#!/usr/bin/env python3
"""kelvox in a real window under Xvfb, once through SDL's renderer and once through our own
scaler on the window surface: the Functions Menu must look the same through both, pixel by pixel,
in a 1280x960 window and after a resize to 1000x700 (blended both ways)."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb  # noqa: E402
from x_screen import Screen, xdotool  # noqa: E402

SCREEN = (1920, 1080)
TITLE_SECONDS = 7.0
SETTLE_SECONDS = 1.5
SIZES = [(1280, 960), (1000, 700)]
# A blended pixel may round differently from the renderer's arithmetic by this much in a channel.
BLEND_TOLERANCE = 2


def shots(kelvox, data_dir, display, path):
    """The menu's window pixels at each size, presented through path."""
    pictures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in ("kelvox.ega", "kelvox.cga"):
            shutil.copy(os.path.join(data_dir, name), folder)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", KELVOX_PRESENT=path,
                   XDG_CONFIG_HOME=folder)
        program = subprocess.Popen([kelvox], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        screen = Screen(display)
        try:
            window = xdotool(display, "search", "--sync", "--name", "^Kelvox$").split()[0]
            time.sleep(TITLE_SECONDS)
            xdotool(display, "windowfocus", "--sync", window)
            xdotool(display, "key", "space")
            time.sleep(SETTLE_SECONDS)
            for width, height in SIZES:
                xdotool(display, "windowsize", "--sync", window, str(width), str(height))
                time.sleep(SETTLE_SECONDS)
                pictures.append(screen.pixels(int(window), 0, 0, width, height))
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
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
    server, display = xvfb.start("%dx%dx24" % SCREEN)
    try:
        renderer = shots(kelvox, data_dir, display, "renderer")
        surface = shots(kelvox, data_dir, display, "surface")
    finally:
        server.terminate()
        server.wait()
    failures = []
    for size, a, b in zip(SIZES, renderer, surface):
        failures += compare(a, b, size)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
