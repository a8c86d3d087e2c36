"""kelvox started in a real window on an X server (from xvfb.Server), driven by X key events and
stopped, or on SDL's dummy drivers without a server: what the window's tests, the installed
game's tests and the presenting benchmark share.

    with xvfb.Server("1024x768x24") as server, Game(kelvox, folder, server, ["EGA"]) as game:
        window = game.window()
        game.key("space")
        status, out, err = game.stop()
"""
import os
import shutil
import signal
import subprocess
import time

SHAPE_FILES = ("kelvox.ega", "kelvox.cga")
# Bounds for a busy machine; each wait ends as soon as what it waits for shows.
WINDOW_SECONDS = 30
END_SECONDS = 10
# The window's title, with what it may tell after it: " (paused)", ": " and a note or a failure.
TITLE = r"^Kelvox( \(paused\))?(: .*)?$"


def copy_shapes(data_dir, folder):
    for name in SHAPE_FILES:
        shutil.copy(os.path.join(data_dir, name), folder)


def xdotool(env, *words, check=True):
    """xdotool's output; env is the server's (DISPLAY, XAUTHORITY)."""
    return subprocess.run(["xdotool", *words], env=env, capture_output=True, text=True,
                          check=check, timeout=30).stdout


class Game:
    """One kelvox process on the server's display (server None: no server), its sound on SDL's
    dummy driver unless env names another. Its environment is base (by default the server's,
    or the caller's without a server) without the variables whose names start with one of drop
    (by default SDL's video driver, so the window is a real X one), with XDG_CONFIG_HOME the
    folder so that no run reads or writes the user's settings, then env. Output is
    captured (text) for stop() to return. Used as a context manager it is stopped on leaving."""

    def __init__(self, kelvox, folder, server, args=(), env=None, drop=("SDL_VIDEODRIVER",),
                 base=None):
        self.server = server
        if base is None:
            base = server.env if server else os.environ
        environment = {k: v for k, v in base.items() if not k.startswith(tuple(drop))}
        environment.setdefault("SDL_AUDIODRIVER", "dummy")
        environment["XDG_CONFIG_HOME"] = folder
        environment.update(env or {})
        self.process = subprocess.Popen([kelvox, *args], cwd=folder, env=environment,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, errors="replace")
        self.pid = self.process.pid

    def xdotool(self, *words, check=True):
        return xdotool(self.server.env, *words, check=check)

    def window(self, seconds=WINDOW_SECONDS, focus=True):
        """The id of kelvox's visible window, given the keyboard's focus; None when none showed
        within seconds or the program ended first."""
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.process.poll() is None:
            found = self.xdotool("search", "--onlyvisible", "--name", TITLE, check=False).split()
            if found:
                if focus:
                    self.xdotool("windowfocus", "--sync", found[0], check=False)
                return found[0]
            time.sleep(0.1)
        return None

    def key(self, *names, pause=0.0, delay_ms=12):
        """Presses each key in turn (held delay_ms, as xdotool holds it unless told), pause
        seconds after each."""
        for name in names:
            self.xdotool("key", "--delay", str(delay_ms), name)
            time.sleep(pause)

    def hold(self, names, seconds):
        self.xdotool("keydown", *names)
        time.sleep(seconds)
        self.xdotool("keyup", *names)

    def running(self):
        return self.process.poll() is None

    def run_for(self, seconds, while_running=None):
        """Lets the program run up to seconds, calling while_running every 0.1 s, then stops
        it: (status, out, err) as stop() gives them, and whether it ended by itself first."""
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.running():
            if while_running:
                while_running()
            time.sleep(0.1)
        ended = not self.running()
        return self.stop() + (ended,)

    def wait(self, seconds=END_SECONDS):
        """Waits for the program to end by itself: (status, out, err), status None when it did
        not within seconds and was killed."""
        return self._finish(seconds)

    def stop(self, sig=signal.SIGTERM, seconds=END_SECONDS):
        """Ends the program by sig (SIGTERM: SDL takes it for the window's close button) unless
        it has ended already: (status, out, err), status None when it had to be killed."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        return self._finish(seconds)

    def _finish(self, seconds):
        try:
            out, err = self.process.communicate(timeout=seconds)
            return self.process.returncode, out, err
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            return None, out, err

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.returncode is None:
            self.stop(signal.SIGKILL)
