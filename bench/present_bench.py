#!/usr/bin/env python3
"""kelvox's cost of presenting, each way of presenting side by side in one run: starts kelvox in
a 1280x960 window under Xvfb (no graphics card: OpenGL is Mesa on the processor), drives it with
X key events to the title's final wait, the Functions Menu and a level-1 game, and prints the
whole process's share of one core on each screen (every thread, from /proc/PID/stat), its peak
memory (VmHWM) and the time from its start to its first picture. Prints figures, asserts nothing.

    bench/present_bench.py build/bin/kelvox build/bin [--seconds S] [--runs N] [--before OLD]
                           [--threads] [--automatic-only] [--replay FILE --replay-at S]

With --before, OLD (another build of kelvox) is measured too, by the automatic choice, in its own
column interleaved with the others: a change's figures before and after, in one run. With
--automatic-only only the automatic choice is measured (web_page_bench.js puts it beside the
page's figures). With --replay, a recording of a deep game is shown too (kelvox --replay, in real
time) and measured from S seconds after its start, where the recording is on level 150.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import xvfb  # noqa: E402
from window_game import Game, copy_shapes  # noqa: E402
from x_screen import Screen  # noqa: E402

# A 1920x1080 desktop gives kelvox's first window 1280x960, centred.
SCREEN = (1920, 1080)
# The title reaches its final wait within this many seconds of the start.
TITLE_SECONDS = 7.0
# Time left for a screen to settle after the keys that lead to it.
SETTLE_SECONDS = 1.5
# The menu's: the sound device closes 2 s after the title's last tone.
MENU_SETTLE_SECONDS = 3.0
FIRST_PICTURE_TIMEOUT_S = 10.0
# How long each key is held.
KEY_MS = 120

PATHS = [
    ("OpenGL renderer", {"KELVOX_PRESENT": "renderer"}),
    ("SDL software renderer",
     {"KELVOX_PRESENT": "renderer", "SDL_RENDER_DRIVER": "software",
      "SDL_FRAMEBUFFER_ACCELERATION": "0"}),
    ("own scaler on the window surface", {"KELVOX_PRESENT": "surface"}),
    ("automatic choice", {}),
]

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def centre_row_lit(screen, width=64):
    """Whether any pixel of a short row at the screen's centre is not black."""
    row = screen.pixels(screen.root, SCREEN[0] // 2 - width // 2, SCREEN[1] // 2, width, 1)[0]
    return any(any(pixel) for pixel in row)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime (fields 14 and 15) count every thread of the process.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def peak_memory_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def threads(pid):
    """Each thread's name, processor seconds and voluntary context switches (its sleeps)."""
    found = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                stat = f.read()
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                sleeps = next(int(line.split()[1]) for line in f
                              if line.startswith("voluntary_ctxt_switches:"))
        except (OSError, StopIteration):
            continue
        name = stat.split("(", 1)[1].rsplit(")", 1)[0]
        fields = stat.rsplit(")", 1)[1].split()
        found[tid] = (name, (int(fields[11]) + int(fields[12])) / CLOCK_TICKS, sleeps)
    return found


def core_share(pid, seconds, by_thread=None):
    """The process's share of a core over seconds; by_thread, when given, gets a line for each
    thread with its share and its wakes a second."""
    start_cpu, start, start_threads = cpu_seconds(pid), time.monotonic(), threads(pid)
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    if by_thread is not None:
        for tid, (name, cpu, sleeps) in sorted(threads(pid).items()):
            if tid in start_threads:
                _, cpu0, sleeps0 = start_threads[tid]
                by_thread.append("%s %s: %.1f%%, %.0f wakes a second" % (
                    name, tid, 100 * (cpu - cpu0) / elapsed, (sleeps - sleeps0) / elapsed))
    return 100 * (cpu_seconds(pid) - start_cpu) / elapsed


def replay_share(kelvox, data_dir, server, env, drop, replay, seconds):
    """The process's share of a core replaying the recording replay = (file, at_s) from at_s
    seconds after its start."""
    with tempfile.TemporaryDirectory() as folder:
        copy_shapes(data_dir, folder)
        start = time.monotonic()
        with Game(kelvox, folder, server, args=("--replay", os.path.abspath(replay[0])), env=env,
                  drop=drop) as game:
            game.window()
            time.sleep(max(0.0, start + replay[1] - time.monotonic()))
            share = core_share(game.pid, seconds) if game.running() else float("nan")
            game.stop(seconds=5)
    return share


def measure(kelvox, data_dir, server, extra_env, seconds, by_thread, replay=None):
    figures = {}
    # Each screen's threads, when asked for: {screen: [line, ...]}.
    lines = {screen: [] for screen in ("title's final wait", "Functions Menu", "level-1 game")}
    share = lambda screen: core_share(game.pid, seconds, lines[screen] if by_thread else None)
    chosen = ("SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "KELVOX_PRESENT")
    with tempfile.TemporaryDirectory() as folder:
        copy_shapes(data_dir, folder)
        env = dict(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "speaker.raw"),
                   **extra_env)
        drop = ("SDL_VIDEODRIVER",) + tuple(n for n in chosen if n not in extra_env)
        screen = Screen(server.display)
        start = time.monotonic()
        try:
            with Game(kelvox, folder, server, env=env, drop=drop) as game:
                while not centre_row_lit(screen):
                    if time.monotonic() - start > FIRST_PICTURE_TIMEOUT_S or not game.running():
                        break
                    time.sleep(0.001)
                figures["first picture, ms"] = 1000 * (time.monotonic() - start)
                time.sleep(max(0.0, start + TITLE_SECONDS - time.monotonic()))
                figures["title's final wait, % of a core"] = share("title's final wait")
                game.window()
                game.key("space", delay_ms=KEY_MS)
                time.sleep(MENU_SETTLE_SECONDS)
                figures["Functions Menu, % of a core"] = share("Functions Menu")
                game.key(*(["Down"] * 5 + ["Return"]), delay_ms=KEY_MS)
                time.sleep(SETTLE_SECONDS)
                figures["level-1 game, % of a core"] = share("level-1 game")
                figures["peak memory, MB"] = peak_memory_mb(game.pid)
                game.stop(seconds=5)
            if replay is not None:
                figures["level-150 game (replay), % of a core"] = replay_share(
                    kelvox, data_dir, server, env, drop, replay, seconds)
        finally:
            screen.close()
    return figures, lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kelvox")
    parser.add_argument("data_dir")
    parser.add_argument("--seconds", type=float, default=5.0, help="measured on each screen")
    parser.add_argument("--runs", type=int, default=2, help="runs of each path, interleaved")
    parser.add_argument("--before", help="another kelvox, measured by the automatic choice")
    parser.add_argument("--threads", action="store_true",
                        help="also print each thread's share and wakes, screen by screen")
    parser.add_argument("--automatic-only", action="store_true",
                        help="measure only the automatic choice of presenting")
    parser.add_argument("--replay", help="a recording of a deep game, also measured")
    parser.add_argument("--replay-at", type=float, default=0.0,
                        help="seconds from the replay's start to where it is measured")
    options = parser.parse_args()
    replay = (options.replay, options.replay_at) if options.replay else None
    # (column, kelvox, environment)
    paths = PATHS[-1:] if options.automatic_only else PATHS
    columns = [(name, options.kelvox, extra_env) for name, extra_env in paths]
    if options.before:
        columns.append(("automatic choice, " + options.before, options.before, {}))
    with xvfb.Server("%dx%dx24" % SCREEN) as server:
        renderer = subprocess.run(["glxinfo", "-B"], env=server.env,
                                  capture_output=True, text=True) if shutil.which("glxinfo") else None
        if renderer is not None:
            for line in renderer.stdout.splitlines():
                if "renderer string" in line:
                    print("X server's OpenGL:", line.split(":", 1)[1].strip())
        results = {name: [] for name, _, _ in columns}
        for run in range(options.runs):
            for name, kelvox, extra_env in columns:
                figures, lines = measure(os.path.abspath(kelvox), os.path.abspath(options.data_dir),
                                         server, extra_env, options.seconds, options.threads,
                                         replay)
                results[name].append(figures)
                for screen, screen_lines in lines.items():
                    if screen_lines:
                        print("run %d, %s, %s:" % (run + 1, name, screen))
                        for line in screen_lines:
                            print("  " + line)
    rows = list(next(iter(results.values()))[0].keys())
    print("| %s | %s |" % ("figure", " | ".join(name for name, _, _ in columns)))
    print("|---|%s" % ("---|" * len(columns)))
    for row in rows:
        cells = []
        for name, _, _ in columns:
            values = [run[row] for run in results[name]]
            low, high = min(values), max(values)
            cells.append("%.1f" % low if "%.1f" % low == "%.1f" % high else
                         "%.1f-%.1f" % (low, high))
        print("| %s | %s |" % (row, " | ".join(cells)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
