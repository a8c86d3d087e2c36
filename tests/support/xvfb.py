"""An Xvfb server of the test's own. Many tests (and other checkouts' tests) start servers at
once: Xvfb's -displayfd hands out the lowest free number and has been seen to give two of them
the same one, so each server takes a random number from a wide range and is retried until it
holds its own socket."""
import os
import random
import subprocess
import time

FIRST_DISPLAY, LAST_DISPLAY = 200, 5000
START_SECONDS = 5


def start(screen="1280x1024x24", auth=None):
    """Returns (process, ":N") for a running server; with auth, the server admits only the
    clients that hold a cookie of that authority file."""
    for _ in range(50):
        number = random.randint(FIRST_DISPLAY, LAST_DISPLAY)
        socket = "/tmp/.X11-unix/X%d" % number
        if os.path.exists(socket) or os.path.exists("/tmp/.X%d-lock" % number):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", screen, "-nolisten",
                                   "tcp"] + (["-auth", auth] if auth else []),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + START_SECONDS
        while time.monotonic() < end and server.poll() is None:
            if os.path.exists(socket) and _owns_lock(number, server.pid):
                return server, ":%d" % number
            time.sleep(0.05)
        server.kill()
        server.wait()
    raise RuntimeError("no Xvfb display could be started")


def _owns_lock(number, pid):
    try:
        with open("/tmp/.X%d-lock" % number) as f:
            return int(f.read().strip()) == pid
    except (OSError, ValueError):
        return False
