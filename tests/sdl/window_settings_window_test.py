#!/usr/bin/env python3
"""The window's settings and keys in a real X window (Xvfb) under openbox, with real X key
events (xdotool):
- pause when away: while another window has the focus the emulated clock stands (the recording's
  times of two keys lie the time away closer together than the host's) and the title says
  "Kelvox (paused)"; with pause_when_away = no it runs on;
- the window's size and full screen are written to kelvox.cfg and the next start opens so;
- F7 and F9 change the sound's loudness (SDL's disk audio, peak amplitude after the keys);
- integer and nearest scaling draw the emulated screen (F12's shot while recording, the
  simulator's frame) as their rule says, pixel for pixel but for the game's palette cycling."""
import array
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from window_desk import Desk, Game  # noqa: E402
from png_file import Png  # noqa: E402
from x_screen import Screen  # noqa: E402

KELVOX, DATA_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SCREEN_W, SCREEN_H = 1280, 1024
TITLE_SECONDS = 3.0
# The title stands at its last picture, waiting for a key, from this long after the start on.
TITLE_FINAL_SECONDS = 8.0
SETTLE_SECONDS = 1.0
STILL_LIMIT_SECONDS = 30.0
AWAY_SECONDS = 2.0
RATE_HZ = 48000
SAMPLE_BYTES = 4
failures = []


def check(ok, text):
    if not ok:
        failures.append(text)
        print("FAIL:", text)


def key_times(record_path):
    """Emulated times (ns) of the recorded keystrokes, in order."""
    times, at = [], None
    with open(record_path) as f:
        for line in f:
            words = line.split()
            if words[:1] == ["at"]:
                at = int(words[1])
            elif words[:1] == ["keycode"] and at is not None:
                times.append(at)
    return times


def other_window(desk):
    """A window of another program to take the focus."""
    program = subprocess.Popen(["xmessage", "-name", "otherwin", "-geometry", "+0+0", "away"],
                               env=desk.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return program, desk.wait_window("^away$|otherwin")


def pause_cases(desk):
    for pause in ("yes", "no"):
        game = Game(desk, KELVOX, DATA_DIR, settings="pause_when_away = %s\n" % pause)
        record = os.path.join(game.folder, "session.txt")
        game.args = ["--record", record]
        other = None
        try:
            window = game.start()
            time.sleep(TITLE_SECONDS)
            desk.focus(window)
            desk.key("space")  # the title ends: the menu, whose Down moves the highlight
            time.sleep(SETTLE_SECONDS)
            desk.key("Down")
            first = time.monotonic()
            # openbox may move the focus as soon as the other window maps.
            other, other_id = other_window(desk)
            desk.focus(other_id)
            paused = desk.wait_title(window, "Kelvox (paused)", 2.0)
            time.sleep(AWAY_SECONDS)
            desk.focus(window)
            away_at_most = time.monotonic() - first
            back = desk.wait_title(window, "Kelvox", 2.0)
            desk.key("Up")
            host_gap = time.monotonic() - first
            time.sleep(SETTLE_SECONDS)
            game.end()
            times = key_times(record)
            check(len(times) >= 3, "pause %s: keys recorded %r" % (pause, times))
            if len(times) >= 3:
                emulated_gap = (times[-1] - times[-2]) / 1e9
                lost = host_gap - emulated_gap
                print("pause_when_away = %s: host %.2f s between the keys, emulated %.2f s"
                      % (pause, host_gap, emulated_gap))
                # Away: at least the sleep, at most from the other window's start to the focus
                # back; a loaded machine stretches the window manager's steps in between.
                low, high = (AWAY_SECONDS, away_at_most) if pause == "yes" else (0.0, 0.0)
                check(low - 0.6 < lost < high + 0.6,
                      "pause %s: %.2f s of host time missing from the emulated clock, wanted "
                      "%.1f to %.1f" % (pause, lost, low, high))
            check(paused == (pause == "yes"), "pause %s: title while away" % pause)
            check(back, "pause %s: the title after coming back" % pause)
        finally:
            if other is not None:
                other.terminate()
                other.wait()
            game.remove()


def geometry(desk, window):
    text = desk.xdotool("getwindowgeometry", window)
    match = re.search(r"Geometry: (\d+)x(\d+)", text)
    return (int(match.group(1)), int(match.group(2))) if match else None


def remembered_cases(desk):
    game = Game(desk, KELVOX, DATA_DIR)
    try:
        window = game.start()
        time.sleep(SETTLE_SECONDS)
        check(geometry(desk, window) == (1280, 960),
              "first window %r, wanted the largest whole multiple 1280x960" %
              (geometry(desk, window),))
        desk.xdotool("windowsize", "--sync", window, "1000", "700")
        time.sleep(SETTLE_SECONDS)
        game.end()
        check(game.settings().get("window_size") == "1000x700",
              "window_size written: %r" % game.settings().get("window_size"))
        window = game.start()
        time.sleep(SETTLE_SECONDS)
        check(geometry(desk, window) == (1000, 700),
              "restarted at %r, wanted 1000x700" % (geometry(desk, window),))
        desk.focus(window)
        desk.key("F11")
        time.sleep(SETTLE_SECONDS)
        game.end()
        check(game.settings().get("full_screen") == "yes",
              "full_screen written: %r" % game.settings().get("full_screen"))
        window = game.start()
        time.sleep(SETTLE_SECONDS)
        check(geometry(desk, window) == (SCREEN_W, SCREEN_H),
              "restarted full screen at %r" % (geometry(desk, window),))
        game.end()
        check(game.settings().get("window_size") == "1000x700",
              "window_size kept through full screen: %r" % game.settings().get("window_size"))
    finally:
        game.remove()


def peak_after(path, offset_bytes):
    with open(path, "rb") as f:
        f.seek(offset_bytes)
        data = f.read()
    samples = array.array("f")
    samples.frombytes(data[: len(data) // SAMPLE_BYTES * SAMPLE_BYTES])
    return max((abs(s) for s in samples), default=0.0)


def sound_cases(desk):
    peaks = {}
    for keys, share, setting in (((), 1.0, ("volume", None)),
                                 (("F7",) * 4, 0.6, ("volume", "60")),
                                 (("F9",), 0.0, ("mute", "yes")),
                                 (("F9", "F8"), 1.0, ("mute", "no"))):
        game = Game(desk, KELVOX, DATA_DIR)
        audio = os.path.join(game.folder, "speaker.raw")
        game.env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio)
        try:
            window = game.start()
            desk.focus(window)
            if keys:
                desk.key(*keys)
            # Samples written from a tenth of a second after the keys on.
            time.sleep(0.1)
            offset = os.path.getsize(audio) if os.path.exists(audio) else 0
            offset -= offset % SAMPLE_BYTES
            time.sleep(6.0)
            game.end()
            peaks[keys] = peak_after(audio, offset)
            check(setting[1] is None or game.settings().get(setting[0]) == setting[1],
                  "after %r: %s = %r" % (keys, setting[0], game.settings().get(setting[0])))
        finally:
            game.remove()
    full = peaks[()]
    print("peak amplitudes after the keys:", {" ".join(k) or "none": round(v, 3)
                                               for k, v in peaks.items()})
    check(full > 0.1, "no tones at full volume: peak %.3f" % full)
    for keys, share in ((("F7",) * 4, 0.6), (("F9",), 0.0), (("F9", "F8"), 1.0)):
        check(abs(peaks[keys] - share * full) <= 0.1 * full,
              "after %r the peak is %.3f, wanted %.2f of %.3f" % (keys, peaks[keys], share, full))


def expected_pixel(frame, scaling, rect, x, y):
    """The frame's pixel that the picture's pixel (x, y) shows."""
    rx, ry, rw, rh = rect
    fx = (x - rx) * frame.width // rw if scaling == "integer" else int(
        (x - rx + 0.5) * frame.width / rw)
    fy = (y - ry) * frame.height // rh if scaling == "integer" else int(
        (y - ry + 0.5) * frame.height / rh)
    return frame.rgb(fx, fy)


def differing(frame, scaling, rect, pixels):
    """How many of every third pixel each way differ from what the frame makes them. The game
    cycles palette entries, so the shot's colours may stand for others in the window: each
    colour of one picture is taken for the colour most of its pixels show in the other, both
    ways round, and the better way counts, as a cycled entry may match another entry's colour
    at the moment of one of the two pictures (a picture off by a pixel differs either way)."""
    rx, ry, rw, rh = rect
    wrong = 0
    by_shot, by_window = {}, {}
    for y in range(0, 700, 3):
        for x in range(0, 1000, 3):
            if rx <= x < rx + rw and ry <= y < ry + rh:
                key, seen = expected_pixel(frame, scaling, rect, x, y), pixels[y][x]
                counts = by_shot.setdefault(key, {})
                counts[seen] = counts.get(seen, 0) + 1
                counts = by_window.setdefault(seen, {})
                counts[key] = counts.get(key, 0) + 1
            else:
                wrong += pixels[y][x] != (0, 0, 0)
    return wrong + min(sum(sum(counts.values()) - max(counts.values()) for counts in way.values())
                       for way in (by_shot, by_window))


def moved(before, now):
    """How many of every third pixel each way show another picture in now than in before, each
    colour of before taken for the colour most of its pixels show in now (the palette cycles)."""
    shown = {}
    for y in range(0, 700, 3):
        for x in range(0, 1000, 3):
            counts = shown.setdefault(before[y][x], {})
            counts[now[y][x]] = counts.get(now[y][x], 0) + 1
    return sum(sum(counts.values()) - max(counts.values()) for counts in shown.values())


def stand_still(screen, window, looked):
    """Waits, at most STILL_LIMIT_SECONDS, until two looks half a second apart show the same
    picture: a slower build (the sanitizers') reaches the title's last picture later."""
    deadline = time.monotonic() + STILL_LIMIT_SECONDS
    before = screen.pixels(int(window), 0, 0, 1000, 700)
    while time.monotonic() < deadline:
        time.sleep(0.5)
        now = screen.pixels(int(window), 0, 0, 1000, 700)
        if moved(before, now) <= looked // 1000:
            return True
        before = now
    return False


def scaling_cases(desk):
    # 1000x700: integer puts 640x350 in the middle with borders; nearest fills 933x700.
    for scaling, aspect, rect in (("integer", "square", (180, 175, 640, 350)),
                                  ("nearest", "4:3", (33, 0, 933, 700)),
                                  ("nearest", "square", (0, 77, 1000, 546))):
        # At a scale that is no whole multiple the renderer's own sampling (Mesa's) decides the
        # pixels at the frame's cell edges, 2-3% of them: only kelvox's scaler is held to the taps.
        presents = ("surface", "renderer") if scaling == "integer" else ("surface",)
        for present in presents:
            game = Game(desk, KELVOX, DATA_DIR, settings="window_size = 1000x700\n"
                        "scaling = %s\naspect = %s\n" % (scaling, aspect),
                        env={"KELVOX_PRESENT": present})
            game.args = ["--record", os.path.join(game.folder, "session.txt")]
            name = "%s %s (%s)" % (scaling, aspect, present)
            screen = Screen(desk.display)
            try:
                window = game.start()
                desk.focus(window)
                time.sleep(TITLE_FINAL_SECONDS)  # the title's last picture, which stands still
                looked = len(range(0, 700, 3)) * len(range(0, 1000, 3))
                check(stand_still(screen, window, looked), "%s: the picture never stood still" % name)
                desk.key("F12")  # the emulated screen at its own size, as the simulator's shot
                time.sleep(SETTLE_SECONDS)
                pixels = screen.pixels(int(window), 0, 0, 1000, 700)
                shot = os.path.join(game.folder, "kelvox-001.png")
                deadline = time.monotonic() + 5
                while not os.path.exists(shot) and time.monotonic() < deadline:
                    time.sleep(0.1)
                time.sleep(0.3)
                game.end()
                frame = Png(shot)
                wrong = differing(frame, scaling, rect, pixels)
                print("%s: %d of %d pixels differ" % (name, wrong, looked))
                # Entries of one colour in the shot that the cycling shows apart leave a few
                # pixels over; a picture off by a pixel, or blended, differs in far more.
                check(wrong <= looked // 100, "%s: %d of %d pixels differ from the frame's"
                      % (name, wrong, looked))
            finally:
                screen.close()
                game.remove()


CASES = (pause_cases, remembered_cases, sound_cases, scaling_cases)


def main():
    desk = Desk("%dx%dx24" % (SCREEN_W, SCREEN_H))
    try:
        for case in CASES:
            case(desk)
    finally:
        desk.close()
    return 1 if failures else 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
