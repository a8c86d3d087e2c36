#!/usr/bin/env python3
"""The installed game in a real X server (Xvfb) driven by real X key events (xdotool): started
from an empty folder with a fresh HOME it shows one window with its icon and smallest size,
draws the title, reaches the Functions Menu on Enter, takes F12 screenshots, leaves by the
menu's last line and the closing screen, and keeps its files in the per-user folder only.

usage: installed_window_test.py BUILD_DIR KELVOX_SIM SHAPE_DIR"""
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from installed import Checks, Png, install, program_below_prefix
import xvfb  # found beside png_file, on the path installed set
from window_game import Game

TITLE_SECONDS = 30
MENU_SECONDS = 10
# The simulator's pictures at these virtual times, to compare the window's screenshots with.
SIM_SCRIPT = """wait 20000
shot title.png
wait 45
shot title-later.png
key Enter
until-text "Exit The Program"
shot menu.png
close
"""
# The menu's last line is six lines below its first; the closing screen ends on a key, whose
# first code becomes the exit status.
MENU_LINES_DOWN = 6
RETURN_CODE = 13
SCREENSHOT_W, SCREENSHOT_H = 1280, 960
# Time for the window to write a screenshot; far more than it needs even under the sanitizers.
SCREENSHOT_SECONDS = 10


def sim_pictures(kelvox_sim, shape_dir, folder):
    shutil.copy(os.path.join(shape_dir, "kelvox.ega"), folder)
    with open(os.path.join(folder, "script"), "w") as f:
        f.write(SIM_SCRIPT)
    subprocess.run([kelvox_sim, "--script", "script"], cwd=folder, check=True)
    return [Png(os.path.join(folder, name)) for name in ("title.png", "title-later.png",
                                                         "menu.png")]


def share_alike(shot, frame, steady_in=None):
    """The share of the frame's pixels that the screenshot shows in their place on the 4:3
    picture, within a little of their colour; with steady_in, only the pixels that are neither
    the background nor different there (the title's letters change colour as it waits)."""
    alike = counted = 0
    for y in range(0, frame.height, 2):
        sy = int((y + 0.5) * shot.height / frame.height)
        for x in range(0, frame.width, 2):
            want = frame.rgb(x, y)
            if steady_in and (want == frame.rgb(0, 0) or want != steady_in.rgb(x, y)):
                continue
            got = shot.rgb(int((x + 0.5) * shot.width / frame.width), sy)
            counted += 1
            alike += all(abs(a - b) <= 8 for a, b in zip(want, got))
    return alike / counted if counted else 0.0


def screenshot(game, folder, taken):
    """Presses F12 and returns the new screenshot once it is whole, or None when none came."""
    game.key("F12")
    name = os.path.join(folder, "kelvox-%03d.png" % (taken + 1))
    end = time.monotonic() + SCREENSHOT_SECONDS
    while time.monotonic() < end:
        time.sleep(0.1)
        if os.path.exists(name):
            try:
                return Png(name)
            except (ValueError, zlib.error, struct.error):
                pass  # still being written
    return None


def xprop(server, window, name):
    return subprocess.run(["xprop", "-id", window, name], env=server.env, capture_output=True,
                          text=True).stdout


def main():
    build_dir, kelvox_sim, shape_dir = sys.argv[1:4]
    checks = Checks()
    with tempfile.TemporaryDirectory() as root:
        prefix = install(build_dir, os.path.join(root, "dest"))
        title_frame, title_later, menu_frame = sim_pictures(kelvox_sim, shape_dir,
                                               tempfile.mkdtemp(dir=root))
        empty, home = os.path.join(root, "empty"), os.path.join(root, "home")
        os.mkdir(empty)
        os.mkdir(home)
        user_folder = os.path.join(home, ".local", "share", "kelvox")
        kelvox = os.path.join(prefix, program_below_prefix(build_dir))
        with xvfb.Server() as server, \
                Game(kelvox, empty, server,
                     env={"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")},
                     drop=("SDL_", "XDG_", "WAYLAND")) as game:
            windows_seen = set()
            end = time.monotonic() + 10
            while time.monotonic() < end and game.running():
                windows_seen.update(game.xdotool("search", "--onlyvisible", "--name",
                                                 "^Kelvox$", check=False).split())
                if windows_seen and time.monotonic() > end - 8:
                    break
                time.sleep(0.02)
            checks.expect(len(windows_seen) == 1, "windows shown at start: %s" % windows_seen)
            if windows_seen:
                window = sorted(windows_seen)[0]
                hints = xprop(server, window, "WM_NORMAL_HINTS")
                checks.expect("minimum size: 640 by 480" in hints, "size hints: " + hints)
                icon = xprop(server, window, "_NET_WM_ICON")
                checks.expect("Icon (64 x 64)" in icon, "window icon: " + icon[:80])
                # Keys go to the window under the pointer: there is no window manager.
                game.xdotool("mousemove", "--window", window, "100", "100")

            taken, shot, title_alike = 0, None, 0.0
            end = time.monotonic() + TITLE_SECONDS
            while time.monotonic() < end and game.running():
                time.sleep(1)
                shot = screenshot(game, user_folder, taken)
                if shot is None:
                    break
                taken += 1
                title_alike = share_alike(shot, title_frame, steady_in=title_later)
                if title_alike > 0.95:
                    break
            checks.expect(shot is not None, "F12 wrote no screenshot into %s" % user_folder)
            checks.expect(title_alike > 0.95,
                          "the title's steady lines in the screenshot: %.0f%%" % (100 * title_alike))
            if shot is not None:
                checks.expect((shot.width, shot.height) == (SCREENSHOT_W, SCREENSHOT_H),
                              "screenshot size %dx%d" % (shot.width, shot.height))
                print("title screenshot: %dx%d, %d bytes" % (shot.width, shot.height,
                                                            shot.size_bytes))

            game.key("Return")
            menu_alike = 0.0
            end = time.monotonic() + MENU_SECONDS
            while time.monotonic() < end and game.running() and menu_alike <= 0.98:
                time.sleep(0.5)
                shot = screenshot(game, user_folder, taken)
                if shot is None:
                    break
                taken += 1
                menu_alike = share_alike(shot, menu_frame)
            checks.expect(menu_alike > 0.98,
                          "the menu in the screenshot: %.0f%%" % (100 * menu_alike))
            if shot is not None:
                print("menu screenshot: %d bytes" % shot.size_bytes)

            game.key(*["Down"] * MENU_LINES_DOWN, pause=0.1)
            game.key("Return", pause=2)
            game.key("Return")
            status, _, err = game.wait(10)
            checks.expect(status is not None, "kelvox did not end after the closing screen")
            checks.expect(status == RETURN_CODE,
                          "exit status %s after Return on the closing screen" % status)
        checks.expect(err == "", "standard error: " + err)
        checks.expect(os.listdir(empty) == [], "left in the empty folder: %s" % os.listdir(empty))
        kept = sorted(os.listdir(user_folder)) if os.path.isdir(user_folder) else []
        checks.expect("kelvox.t40" in kept, "per-user folder holds %s" % kept)
        if os.path.isdir(user_folder):
            mode = stat.S_IMODE(os.stat(user_folder).st_mode)
            checks.expect(mode == 0o700, "per-user folder mode %o" % mode)
        print("per-user folder:", kept)
        # KELVOX_KEEP names a folder to keep the screenshots in, to look at them.
        if os.environ.get("KELVOX_KEEP") and os.path.isdir(user_folder):
            shutil.copytree(user_folder, os.environ["KELVOX_KEEP"], dirs_exist_ok=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
