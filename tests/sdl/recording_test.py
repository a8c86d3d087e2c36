#!/usr/bin/env python3
"""Records a session in the window under Xvfb with real X key events (the title, the menu, a game
steered by the digits, with the forcefield and pause keys, ended with Ctrl+Alt, a Top Forty name,
screenshots, the window's close), then replays it: in the simulator in a folder with the same
starting files, and in the window. Each replay must end as the recording does with the same
kelvox.t40, and the simulator's with the same screenshots and the recorded score and level. A
replay in the window ends early at Esc, a killed recording keeps every event up to the kill, and a
faulty recording is refused with status 2 and one line naming its line.

usage: recording_test.py KELVOX KELVOX_SIM DATA_DIR TOP_FORTY_FILE"""
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb  # noqa: E402

NAME = "Zed"
TOP_ENTRY_BYTES = 30
TOP_NAME_BYTES = 20
TOP_LEVEL_BYTES = 3
WORDS = ["EGA"]
# The title runs about 9 seconds before its key.
TITLE_SECONDS = 10.0
END_SECONDS = 60


class Session:
    def __init__(self, display, kelvox, folder):
        self.display = display
        self.kelvox = kelvox
        self.folder = folder
        self.program = None

    def start(self, args):
        # Under AddressSanitizer: the host's X and D-Bus libraries leave allocations at the exit
        # that are none of ours (the smoke run on SDL's dummy drivers checks kelvox for leaks).
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy",
                   ASAN_OPTIONS="detect_leaks=0", XDG_CONFIG_HOME=self.folder)
        self.program = subprocess.Popen([self.kelvox] + args, cwd=self.folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        window = self.xdotool("search", "--sync", "--onlyvisible", "--name", "Kelvox").split()[0]
        self.xdotool("windowfocus", "--sync", window)

    def xdotool(self, *args):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(["xdotool"] + list(args), env=env, check=True, timeout=30,
                              stdout=subprocess.PIPE, text=True).stdout

    def key(self, *keys, pause=0.15):
        for key in keys:
            self.xdotool("key", key)
            time.sleep(pause)

    def hold(self, keys, seconds):
        self.xdotool("keydown", *keys)
        time.sleep(seconds)
        self.xdotool("keyup", *keys)

    def end(self, sig=None, timeout=END_SECONDS):
        if sig is not None:
            self.program.send_signal(sig)
        try:
            out, err = self.program.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.program.kill()
            out, err = self.program.communicate()
            return None, err.decode(errors="replace")
        return self.program.returncode, err.decode(errors="replace")


def start_xvfb(base):
    """An X server of the test's own; its cookie keeps out the key events of other programs
    that look for a display by number."""
    auth = os.path.join(base, "xauthority")
    open(auth, "w").close()
    cookie = subprocess.run(["mcookie"], capture_output=True, text=True, check=True).stdout.strip()
    subprocess.run(["xauth", "-q", "-f", auth, "add", ":0", ".", cookie], check=True)
    server, display = xvfb.start("1024x768x24", auth=auth)
    subprocess.run(["xauth", "-q", "-f", auth, "add", display, ".", cookie], check=True)
    os.environ["XAUTHORITY"] = auth
    return server, display


def prepare(folder, data_dir, top_forty):
    os.makedirs(folder)
    for name in ("kelvox.ega", "kelvox.cga"):
        shutil.copy(os.path.join(data_dir, name), folder)
    shutil.copy(top_forty, os.path.join(folder, "kelvox.t40"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def entry_of(table, name):
    """(level, score) of the Top Forty entry whose name holds name, or None. Steering keys the
    game had no time to read stay in the BIOS buffer and may begin the typed name."""
    for i in range(0, len(table), TOP_ENTRY_BYTES):
        entry = table[i:i + TOP_ENTRY_BYTES]
        if name.encode() in entry[:TOP_NAME_BYTES]:
            level = entry[TOP_NAME_BYTES:TOP_NAME_BYTES + TOP_LEVEL_BYTES]
            return int(level), int(entry[TOP_NAME_BYTES + TOP_LEVEL_BYTES:])
    return None


def refused_starts(kelvox, base):
    """A faulty command line or recording ends with status 2 and one line naming the fault."""
    faulty = os.path.join(base, "faulty.txt")
    with open(faulty, "w") as f:
        f.write("# a recording\nshift-state 32\nat 5 1\nkeycode 300 28\n")
    foreign = os.path.join(base, "foreign.txt")
    with open(foreign, "w") as f:
        f.write("at 5 1\nwait 100\n")
    cases = [(["--replay", faulty], "line 4:"), (["--replay", foreign], "line 2:"),
             (["--replay", os.path.join(base, "missing.txt")], "missing.txt"),
             (["--record"], "--record"), (["--record", os.path.join(base, "no", "dir.txt")],
                                          "dir.txt")]
    failures = []
    for args, named in cases:
        run = subprocess.run([kelvox] + args, capture_output=True, text=True, timeout=30)
        lines = run.stderr.splitlines()
        if run.returncode != 2 or len(lines) != 1 or named not in lines[0]:
            failures.append("kelvox %s: status %d, %r (expected 2 and one line naming %r)" %
                            (" ".join(args), run.returncode, run.stderr, named))
    return failures


def record_session(session, recording):
    session.start(["--record", recording] + WORDS)
    time.sleep(TITLE_SECONDS)
    session.key("space", pause=1.0)
    session.key("F12", pause=0.5)  # the menu
    session.key("Down", "Down", "Down", "Down", "Down")
    session.key("Return", pause=1.5)  # play
    # A staircase right and up never meets the worm's own trail, however late the keys come.
    session.key("6", pause=0.8)
    session.hold(["Shift_R"], 0.4)  # forcefield
    session.key("F12", pause=0.3)  # the game
    session.key("8", pause=0.2)
    session.hold(["Shift_L"], 0.4)  # pause
    session.key("6", pause=0.4)
    # The end of the game; held again in case the game was busy (a lost worm's sequence, a
    # slow host) and did not look at the keys the first time; on the name entry they do nothing.
    for _ in range(3):
        session.hold(["Control_L", "Alt_L"], 1.5)
        time.sleep(1.0)
    time.sleep(1.5)
    session.xdotool("type", "--delay", "120", NAME)
    session.key("Return", pause=2.0)
    session.key("F12", pause=1.0)  # the Top Forty with the new name
    return session.end(signal.SIGTERM)  # SDL takes it for the window's close button


def main():
    kelvox, kelvox_sim, data_dir, top_forty = (os.path.abspath(a) for a in sys.argv[1:5])
    failures = []
    with tempfile.TemporaryDirectory() as base:
        xvfb, display = start_xvfb(base)
        try:
            played, in_sim, in_window, escaped, killed = (
                os.path.join(base, d) for d in ("played", "sim", "window", "esc", "killed"))
            for folder in (played, in_sim, in_window, escaped, killed):
                prepare(folder, data_dir, top_forty)
            recording = os.path.join(base, "session.txt")
            failures += refused_starts(kelvox, base)

            status, err = record_session(Session(display, kelvox, played), recording)
            if status != 0:
                failures.append("the recorded session ended with %s: %s" % (status, err))
            text = read(recording).decode()
            lines = text.splitlines()
            if not lines or not lines[0].startswith("# kelvox "):
                failures.append("no header naming the program and its version: %r" % lines[:1])
            if not any(line.endswith("-- " + " ".join(WORDS)) for line in lines[:5]):
                failures.append("the header does not give the words %s" % WORDS)
            if not lines or lines[-1] != "close":
                failures.append("the recording does not end with the close: %r" % lines[-1:])
            shots = sorted(os.path.basename(p) for p in glob.glob(os.path.join(played, "*.png")))
            if len(shots) != 3:
                failures.append("3 screenshots expected in the session, found %s" % shots)
            recorded_entry = entry_of(read(os.path.join(played, "kelvox.t40")), NAME)
            if recorded_entry is None:
                failures.append("the session's game did not put %s into the Top Forty; the "
                                "recording:\n%s" % (NAME, text))

            # The simulator, in a folder with the same starting files.
            trace_path = os.path.join(in_sim, "trace.jsonl")
            sim = subprocess.run([kelvox_sim, "--script", recording, "--trace", trace_path, "--"]
                                 + WORDS, cwd=in_sim, capture_output=True, text=True, timeout=120)
            if sim.returncode != 0:
                failures.append("the simulator's replay ended with %d: %s" % (sim.returncode,
                                                                              sim.stderr))
            for name in ["kelvox.t40"] + shots:
                replayed = os.path.join(in_sim, name)
                if not os.path.exists(replayed) or read(replayed) != read(os.path.join(played,
                                                                                       name)):
                    failures.append("the simulator's %s differs from the session's" % name)
            ticks = [json.loads(line) for line in open(trace_path) if line.startswith('{"tick"')]
            if not ticks:
                failures.append("the simulator's replay played no game")
            elif recorded_entry != (ticks[-1]["level"], ticks[-1]["score"]):
                failures.append("the session's entry %s is not the replay's final level and score "
                                "(%d, %d)" % (recorded_entry, ticks[-1]["level"],
                                              ticks[-1]["score"]))
            elif ticks[-1]["score"] < 5:
                failures.append("the game ended after %d points only" % ticks[-1]["score"])

            # The window, in real time, ending by itself at the recorded close.
            replay = Session(display, kelvox, in_window)
            replay.start(["--replay", recording] + WORDS)
            status, err = replay.end()
            if status != 0:
                failures.append("the window's replay ended with %s: %s" % (status, err))
            if read(os.path.join(in_window, "kelvox.t40")) != read(os.path.join(played,
                                                                                "kelvox.t40")):
                failures.append("the window's replay left another kelvox.t40")

            # Esc ends a replay; the player's other keys do not reach the game.
            replay = Session(display, kelvox, escaped)
            replay.start(["--replay", recording] + WORDS)
            started = time.monotonic()
            time.sleep(3.0)
            replay.key("space", "Return", pause=0.3)
            replay.key("Escape")
            status, err = replay.end(timeout=10)
            if status != 0:
                failures.append("the replay ended at Esc with %s: %s" % (status, err))
            if time.monotonic() - started > 10:
                failures.append("Esc did not end the replay")

            # A killed window leaves every event up to the kill.
            session = Session(display, kelvox, killed)
            killed_recording = os.path.join(base, "killed.txt")
            session.start(["--record", killed_recording] + WORDS)
            time.sleep(1.0)
            session.key("x", "y", pause=0.1)
            time.sleep(3.0)  # the title's waits are long: the keys reach the PC at its next look
            session.end(signal.SIGKILL)
            kept = read(killed_recording).decode().splitlines()
            for line in ("keycode 120 45", "keycode 121 21"):
                if line not in kept:
                    failures.append("the killed recording lost %r: %s" % (line, kept))

            print("%d lines recorded; %d screenshots; entry %s; %d ticks replayed" %
                  (len(lines), len(shots), recorded_entry, len(ticks)))
        finally:
            xvfb.terminate()
            xvfb.wait()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
