"""An Xvfb server of the test's own. Many tests (and other checkouts' tests) start servers at
once: Xvfb's -displayfd hands out the lowest free number and has been seen to give two of them
the same one, so each server takes a random number from a wide range and is retried until it
holds its own lock. A server counts as started once a client has connected to it: its socket
appears before it answers. It never resets: by default the server starts over whenever its last
client leaves (the probe, a program that ended, SDL's own probe of the display), and a client
that connects meanwhile is turned away ("cannot open a window on X display")."""
import os
import random
import shutil
import subprocess
import tempfile
import time

FIRST_DISPLAY, LAST_DISPLAY = 200, 5000
START_SECONDS = 10


class Server:
    """A running server: its display (":N"), the environment that reaches it (DISPLAY, and
    XAUTHORITY when private) and stop(). A private server admits only the clients that hold its
    cookie, which keeps out the key events of programs that look for a display by number. Used
    as a context manager it stops on leaving."""

    def __init__(self, screen="1280x1024x24", private=False):
        self._auth_dir = tempfile.mkdtemp(prefix="kelvox-xauth-") if private else None
        self.process = None
        for _ in range(50):
            number = random.randint(FIRST_DISPLAY, LAST_DISPLAY)
            if (os.path.exists("/tmp/.X11-unix/X%d" % number) or
                    os.path.exists("/tmp/.X%d-lock" % number)):
                continue
            self.display = ":%d" % number
            self.env = dict(os.environ, DISPLAY=self.display)
            arguments = ["Xvfb", self.display, "-screen", "0", screen, "-nolisten", "tcp",
                         "-noreset"]
            if private:
                auth = self._authority()
                self.env["XAUTHORITY"] = auth
                arguments += ["-auth", auth]
            self.process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            if self._answers(number):
                return
            self._end_process()
        self._remove_authority()
        raise RuntimeError("no Xvfb display could be started")

    def _authority(self):
        auth = os.path.join(self._auth_dir, "xauthority")
        cookie = subprocess.run(["mcookie"], capture_output=True, text=True,
                                check=True).stdout.strip()
        subprocess.run(["xauth", "-q", "-f", auth, "add", self.display, ".", cookie], check=True)
        return auth

    def _answers(self, number):
        """Whether this process holds the display's lock and a client gets through to it."""
        end = time.monotonic() + START_SECONDS
        while time.monotonic() < end and self.process.poll() is None:
            if _owns_lock(number, self.process.pid):
                probe = subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
                if probe.returncode == 0:
                    return True
            time.sleep(0.05)
        return False

    def _end_process(self):
        self.process.kill()
        self.process.wait()

    def _remove_authority(self):
        if self._auth_dir:
            shutil.rmtree(self._auth_dir, ignore_errors=True)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._end_process()
        self._remove_authority()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


def _owns_lock(number, pid):
    try:
        with open("/tmp/.X%d-lock" % number) as f:
            return int(f.read().strip()) == pid
    except (OSError, ValueError):
        return False
