#!/usr/bin/env python3
"""Runs kelvox in a real X window (Xvfb) and types on the keypad with real X key events (xdotool),
the host's NumLock off as many desktops start: the emulated NumLock must be on, so keypad 2 types
'2' and leaves the menu's highlight where it is; the NumLock key turns it off, and keypad 2 then
moves the highlight down as the Down arrow does. The menu is read from F12 screenshots."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb  # noqa: E402
from png_file import Png  # noqa: E402

START_TIMEOUT_S = 30.0
SHOT_TIMEOUT_S = 10.0
# The menu's lines stand on text rows 11 to 17, columns 30 to 49; the highlight is red on EGA.
FIRST_LINE_ROW = 11
LINE_LEFT_COL = 30
LINE_WIDTH_COLS = 20
CELL_WIDTH = 8
CELL_HEIGHT = 14
HIGHLIGHT_RGB = (0xAA, 0x00, 0x00)
# The EGA text screen's pixels, which a screenshot shows on a 4:3 picture.
SCREEN_W, SCREEN_H = 640, 350
# The keypad's 2 key as the host sends it with its NumLock off. Asking xdotool for KP_2 instead
# would make it press the NumLock key around it to reach that symbol.
KEYPAD_2 = "KP_Down"


def highlighted_line(path):
    """The menu line (1 to 7) whose cells' top scan line, which no glyph reaches, is all the
    highlight's colour; None when no line is (the menu is not showing). The screen's pixels are
    looked at in the middle of where the 4:3 screenshot shows them."""
    shot = Png(path)
    left = (LINE_LEFT_COL - 1) * CELL_WIDTH
    right = left + LINE_WIDTH_COLS * CELL_WIDTH
    for line in range(1, 8):
        y = (FIRST_LINE_ROW + line - 2) * CELL_HEIGHT
        if y >= SCREEN_H:
            return None
        shot_y = int((y + 0.5) * shot.height / SCREEN_H)
        if all(shot.rgb(int((x + 0.5) * shot.width / SCREEN_W), shot_y) == HIGHLIGHT_RGB
               for x in range(left, right)):
            return line
    return None


class Window:
    def __init__(self, display, folder):
        self.env = dict(os.environ, DISPLAY=display)
        self.folder = folder

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)

    def focus(self, deadline):
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--name", "Kelvox")
            if found.returncode == 0 and found.stdout.split():
                window = found.stdout.split()[0]
                self.xdotool("windowfocus", "--sync", window)
                return True
            time.sleep(0.2)
        return False

    def key(self, name):
        self.xdotool("key", "--delay", "60", name)

    def screenshot(self):
        """Presses F12 and waits for the picture kelvox writes; None when none comes."""
        before = set(os.listdir(self.folder))
        self.key("F12")
        deadline = time.monotonic() + SHOT_TIMEOUT_S
        while time.monotonic() < deadline:
            new = sorted(n for n in set(os.listdir(self.folder)) - before if n.endswith(".png"))
            if new:
                time.sleep(0.2)  # let the file land whole
                return os.path.join(self.folder, new[0])
            time.sleep(0.05)
        return None

    def menu_line(self, deadline, key=None):
        """The highlighted line once the menu shows, or None; key is pressed before each look
        (the title takes a key only once it is drawn)."""
        while time.monotonic() < deadline:
            if key:
                self.key(key)
            shot = self.screenshot()
            line = highlighted_line(shot) if shot else None
            if line is not None:
                return line
            time.sleep(0.3)
        return None


def main():
    kelvox, data_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in ("kelvox.ega", "kelvox.cga"):
            shutil.copy(os.path.join(data_dir, name), folder)
        server, display = xvfb.start("1024x768x24")
        window = Window(display, folder)
        env = dict(window.env, SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=folder)
        program = subprocess.Popen([kelvox, "EGA"], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + START_TIMEOUT_S
            if not window.focus(deadline):
                failures.append("no Kelvox window appeared")
            else:
                # The host's NumLock stays off throughout; the title ends on a key, which the
                # menu then ignores.
                first = window.menu_line(deadline, key="space")
                if first != 1:
                    failures.append("the menu did not show with line 1 highlighted (%s)" % first)
                else:
                    window.key(KEYPAD_2)
                    line = window.menu_line(time.monotonic() + SHOT_TIMEOUT_S)
                    print("keypad 2 at start: highlight on line %s" % line)
                    if line != 1:
                        failures.append("keypad 2 moved the highlight to line %s: the emulated "
                                        "NumLock did not start on" % line)
                    window.key("Num_Lock")
                    window.key(KEYPAD_2)
                    line = window.menu_line(time.monotonic() + SHOT_TIMEOUT_S)
                    print("keypad 2 after NumLock: highlight on line %s" % line)
                    if line != 2:
                        failures.append("after the NumLock key keypad 2 left the highlight on "
                                        "line %s instead of moving it to line 2" % line)
        finally:
            program.terminate()
            try:
                program.wait(timeout=5)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
            server.terminate()
            server.wait()

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
