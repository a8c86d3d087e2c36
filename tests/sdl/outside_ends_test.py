#!/usr/bin/env python3
"""Ends that come from outside kelvox's window, for real under Xvfb with X key events: a name
being typed into the Top Forty is saved when the terminal closes (SIGHUP) and when the display
connection is lost (another client kills ours). The SIGHUP run has no audio device, which kelvox
must tell on standard error. The two runs play side by side, each on its own X server."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xvfb  # noqa: E402

# Generous bounds for each step on a busy machine; every wait ends as soon as its sign shows.
TITLE_SECONDS = 60
STEP_SECONDS = 20
SAVE_SECONDS = 10
# Pixels of the text screen's colours in a 64x48 sample of the X screen.
BLUE, GREEN, GREY, RED, YELLOW = "#0000AA", "#00AA00", "#AAAAAA", "#AA0000", "#FFFF55"
# Ctrl and Alt are held again when the Top Forty has not shown within this long: a busy host
# may have missed the first hold between two ticks.
TRY_SECONDS = 6
TRIES = 3


def colour_counts(display):
    picture = subprocess.run(["import", "-display", display, "-window", "root", "png:-"],
                             capture_output=True).stdout
    shot = subprocess.run(["convert", "png:-", "-sample", "64x48!", "txt:-"], input=picture,
                          capture_output=True).stdout.decode()
    counts = {}
    for line in shot.splitlines()[1:]:
        fields = line.split()
        if len(fields) >= 3:
            counts[fields[2]] = counts.get(fields[2], 0) + 1
    return counts


def menu_shown(counts):
    return counts.get(BLUE, 0) > 600 and counts.get(GREEN, 0) > 10


def game_shown(counts):
    """The game's graphics screen: its yellow status bar, and no text screen's blue."""
    return counts.get(BLUE, 0) < 300 and counts.get(YELLOW, 0) >= 8


def top_forty_shown(counts):
    return counts.get(BLUE, 0) > 600 and counts.get(GREY, 0) > 80 and counts.get(RED, 0) > 20


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=True,
                   capture_output=True)


def wait_for(display, shown, seconds, nudge=None):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if nudge:
            nudge()
        if shown(colour_counts(display)):
            return True
        time.sleep(0.3)
    return False


def play_to_name_entry(display, window):
    """From the title to the Top Forty's name entry: a game of a few ticks ended by Ctrl+Alt."""
    key = lambda *keys: xdotool(display, "key", "--window", window, *keys)
    if not wait_for(display, menu_shown, TITLE_SECONDS, nudge=lambda: key("space")):
        raise RuntimeError("the menu never showed")
    for _ in range(5):
        key("Down")
        time.sleep(0.15)
    time.sleep(0.5)
    key("Return")
    if not wait_for(display, game_shown, STEP_SECONDS):
        raise RuntimeError("the game never started")
    time.sleep(2)  # a few ticks of play

    def quit_game():
        xdotool(display, "keydown", "--window", window, "ctrl", "alt")
        shown = wait_for(display, top_forty_shown, TRY_SECONDS)
        xdotool(display, "keyup", "--window", window, "ctrl", "alt")
        return shown

    if not any(quit_game() for _ in range(TRIES)):
        raise RuntimeError("the Top Forty's name entry never showed")
    time.sleep(0.5)


def entry_table(name):
    """Forty entries of score 0: a game ended after its first tick still takes place 1."""
    return "".join("%20s%3d%7lu" % ("%s%02d" % (name, i), 1, 0) for i in range(40))


def start_x_server():
    """An Xvfb of this test's own; the server and its display."""
    return xvfb.start("1024x768x24")


def run(name, end_it, extra_env, results):
    """Plays one game on its own X server, types name into its place, then end_it."""
    failures = []
    folder = tempfile.mkdtemp(prefix="kelvox-ends-")
    server, display = start_x_server()
    program = None
    try:
        for shape in ("kelvox.ega", "kelvox.cga"):
            shutil.copy(os.path.join(DATA_DIR, shape), folder)
        with open(os.path.join(folder, "kelvox.t40"), "w") as f:
            f.write(entry_table("Old"))
        env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=folder, **extra_env)
        env.pop("SDL_VIDEODRIVER", None)
        program = subprocess.Popen([KELVOX], cwd=folder, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        window = None
        end = time.monotonic() + STEP_SECONDS
        while window is None and time.monotonic() < end:
            found = subprocess.run(["xdotool", "search", "--name", "."], capture_output=True,
                                   text=True, env=dict(os.environ, DISPLAY=display)).stdout.split()
            window = found[0] if found else None
            time.sleep(0.2)
        if window is None:
            raise RuntimeError("no window appeared")
        play_to_name_entry(display, window)
        xdotool(display, "type", "--window", window, name)
        time.sleep(0.5)
        end_it(program, display, window)
        try:
            _, err = program.communicate(timeout=SAVE_SECONDS)
        except subprocess.TimeoutExpired:
            program.kill()
            _, err = program.communicate()
            failures.append("kelvox did not end")
        with open(os.path.join(folder, "kelvox.t40"), "rb") as f:
            table = f.read()
        if len(table) != 1200 or not table.startswith(name.encode() + b"\xff"):
            failures.append("the typed name was not saved in place 1: %r" % table[:30])
        elif table[30:] != entry_table("Old")[:1170].encode():
            failures.append("the old entries did not move down one")
        results[name] = (failures, err)
    except Exception as error:  # a step that never came: the run fails, naming it
        if program and program.poll() is None:
            program.kill()
        results[name] = (failures + [str(error)], program.communicate()[1] if program else "")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


def hang_up(program, display, window):
    program.send_signal(signal.SIGHUP)


def kill_our_connection(program, display, window):
    xdotool(display, "windowkill", window)


def main():
    global KELVOX, DATA_DIR
    KELVOX, DATA_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    results = {}
    runs = [
        threading.Thread(target=run, args=("Hup", hang_up, {"SDL_AUDIODRIVER": "no-such-driver"},
                                           results)),
        threading.Thread(target=run, args=("Xio", kill_our_connection,
                                           {"SDL_AUDIODRIVER": "dummy"}, results)),
    ]
    for thread in runs:
        thread.start()
    for thread in runs:
        thread.join()
    failed = 0
    for name, (failures, err) in sorted(results.items()):
        if name == "Hup" and "kelvox: no audio device: " not in err:
            failures.append("no audio device was not told: %r" % err)
        for failure in failures:
            print("FAIL (%s): %s" % (name, failure))
        print("%s: %s" % (name, "saved" if not failures else "failed"))
        failed += bool(failures)
    return 1 if failed or len(results) != 2 else 0


if __name__ == "__main__":
    sys.exit(main())
