#!/usr/bin/env python3
"""Runs kelvox on SDL's dummy video and disk audio for a few seconds, then closes its window:
it must have started, drawn the title and sounded its tones, and end when closed."""
import array
import glob
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

RUN_SECONDS = 4.0
FRAMES_KEPT = 4
# A sample this loud or louder counts as sound; the speaker plays at a fifth of full scale.
SOUNDING = 0.02
# At least this many sounding samples: a few clicks' worth at 48 kHz.
MIN_SOUNDING_SAMPLES = 500


def frame_files(folder):
    return sorted(glob.glob(os.path.join(folder, "SDL_window*.bmp")), key=os.path.getmtime)


def prune_frames(folder):
    for name in frame_files(folder)[:-FRAMES_KEPT]:
        try:
            os.remove(name)
        except OSError:
            pass


def drawn(bmp_path):
    """Whether a saved window picture has any pixel that is not black."""
    with open(bmp_path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        return False
    offset = struct.unpack_from("<I", data, 10)[0]
    bits = struct.unpack_from("<H", data, 28)[0]
    step = bits // 8
    colour_bytes = 3 if step >= 3 else step
    pixels = data[offset:]
    return any(pixels[i + c] != 0 for i in range(0, len(pixels) - step + 1, step)
               for c in range(colour_bytes))


def main():
    kelvox, data_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in ("kelvox.ega", "kelvox.cga"):
            shutil.copy(os.path.join(data_dir, name), folder)
        audio_path = os.path.join(folder, "speaker.raw")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=audio_path, SDL_VIDEO_DUMMY_SAVE_FRAMES="1",
                   XDG_CONFIG_HOME=folder)
        program = subprocess.Popen([kelvox], cwd=folder, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        end = time.monotonic() + RUN_SECONDS
        while time.monotonic() < end and program.poll() is None:
            prune_frames(folder)
            time.sleep(0.1)
        if program.poll() is not None:
            failures.append("kelvox ended by itself with status %d" % program.returncode)
        else:
            program.send_signal(signal.SIGTERM)  # SDL takes it for the window's close button
        try:
            out, err = program.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            program.kill()
            out, err = program.communicate()
            failures.append("kelvox did not end when its window closed")
        if program.returncode != 0:
            failures.append("exit status %d; output: %s %s" % (program.returncode, out, err))

        frames = frame_files(folder)
        if not frames:
            failures.append("no picture was presented")
        elif not any(drawn(name) for name in frames):
            failures.append("the pictures presented are all black")

        samples = array.array("f")
        if os.path.exists(audio_path):
            with open(audio_path, "rb") as f:
                samples.frombytes(f.read()[: os.path.getsize(audio_path) // 4 * 4])
        sounding = sum(1 for s in samples if abs(s) >= SOUNDING)
        print("%d samples captured, %d sounding; %d pictures kept" %
              (len(samples), sounding, len(frames)))
        if sounding < MIN_SOUNDING_SAMPLES:
            failures.append("the captured audio holds no tones (%d sounding samples)" % sounding)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
