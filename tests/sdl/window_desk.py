"""A desk for window tests: an Xvfb server of the test's own with openbox on it, kelvox started
in a folder of its own with its settings there, and the X keys and windows of xdotool."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import window_game  # noqa: E402
import xvfb  # noqa: E402

WINDOW_TIMEOUT_S = 20.0


class Desk:
    def __init__(self, screen="1280x1024x24"):
        self.server = xvfb.Server(screen)
        self.display = self.server.display
        self.env = dict(self.server.env)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + WINDOW_TIMEOUT_S
        # openbox is up once it has named itself on the root window.
        while time.monotonic() < deadline:
            names = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                   capture_output=True, text=True).stdout
            if "window id" in names:
                break
            time.sleep(0.1)

    def xdotool(self, *args, check=False):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              check=check).stdout

    def windows(self, name):
        return self.xdotool("search", "--onlyvisible", "--name", name).split()

    def wait_window(self, name, deadline_s=WINDOW_TIMEOUT_S):
        deadline = time.monotonic() + deadline_s
        while time.monotonic() < deadline:
            found = self.windows(name)
            if found:
                return found[0]
            time.sleep(0.1)
        raise RuntimeError("no window named %r appeared" % name)

    def title(self, window):
        return self.xdotool("getwindowname", window).strip()

    def wait_title(self, window, wanted, deadline_s=10.0):
        deadline = time.monotonic() + deadline_s
        while time.monotonic() < deadline:
            if self.title(window) == wanted:
                return True
            time.sleep(0.05)
        return False

    def focus(self, window):
        self.xdotool("windowactivate", "--sync", window)
        self.xdotool("windowfocus", "--sync", window)

    def key(self, *names):
        self.xdotool("key", "--delay", "60", *names)

    def close(self):
        self.openbox.terminate()
        self.openbox.wait(timeout=10)
        self.server.stop()


class Game:
    """kelvox in a folder of its own holding the shape files and its settings (kelvox.cfg)."""

    def __init__(self, desk, kelvox, data_dir, settings=None, env=None, args=()):
        self.desk = desk
        self.folder = tempfile.mkdtemp(prefix="kelvox-window-")
        window_game.copy_shapes(data_dir, self.folder)
        self.config = os.path.join(self.folder, "kelvox.cfg")
        if settings is not None:
            with open(self.config, "w") as f:
                f.write(settings)
        self.kelvox = kelvox
        self.env = dict(desk.env, SDL_AUDIODRIVER="dummy", KELVOX_CONFIG=self.config,
                        ASAN_OPTIONS="detect_leaks=0")
        self.env.update(env or {})
        self.args = list(args)
        self.game = None

    @property
    def program(self):
        return self.game.process if self.game else None

    def start(self):
        self.game = window_game.Game(self.kelvox, self.folder, self.desk.server, self.args,
                                     base=self.env)
        window = self.game.window(WINDOW_TIMEOUT_S, focus=False)
        if window is None:
            status, out, err = self.game.stop()
            raise RuntimeError("no window of kelvox appeared (status %r): %s" % (status, err))
        return window

    def settings(self):
        """The settings file's key = value lines as a dict; empty while there is no file."""
        values = {}
        if not os.path.exists(self.config):
            return values
        with open(self.config) as f:
            for line in f:
                if "=" in line and not line.lstrip().startswith("#"):
                    key, value = line.split("=", 1)
                    values[key.strip()] = value.strip()
        return values

    def end(self, timeout=15):
        self.game.stop(seconds=timeout)
        return self.program.returncode

    def remove(self):
        if self.program is not None and self.program.poll() is None:
            self.end()
        shutil.rmtree(self.folder, ignore_errors=True)
