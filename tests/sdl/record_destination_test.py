#!/usr/bin/env python3
"""kelvox --record against bad destinations, on SDL's dummy video: the game's own files (by name,
through a symbolic or a hard link), devices, folders and a FIFO nobody reads are refused with one
line and status 2, leaving the file as it was; a destination that fails while the game runs (a
full disk, a file size limit, a closed pipe, a stalled FIFO) is told once and the game goes on,
and SIGTERM still ends it within a second."""
import errno
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RUNNING_SECONDS = 1.5
END_WITHIN_SECONDS = 1.0
TOLD = "cannot write the recording"


def environment(folder):
    return dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                XDG_DATA_HOME=os.path.join(folder, "data"),
                XDG_CONFIG_HOME=os.path.join(folder, "config"))


def refusals(kelvox, folder, failures):
    table = os.path.join(folder, "kelvox.t40")
    with open(table, "wb") as f:
        f.write(b"the table\r\n")
    with open(os.path.join(folder, "kelvox.joy"), "wb") as f:
        f.write(b"1\r\n2\r\n3\r\n4\r\n")
    os.symlink("kelvox.t40", os.path.join(folder, "scores"))
    os.symlink(os.path.join(folder, "kelvox.ega"), os.path.join(folder, "dangling-to-shape"))
    os.link(os.path.join(folder, "kelvox.joy"), os.path.join(folder, "hard"))
    os.mkdir(os.path.join(folder, "a-folder"))
    os.mkfifo(os.path.join(folder, "unread"))
    before = {name: open(os.path.join(folder, name), "rb").read()
              for name in ("kelvox.t40", "kelvox.joy", "kelvox.ega", "kelvox.cga")}
    cases = ["kelvox.t40", "KELVOX.EGA", "kelvox.cga", "./kelvox.joy", "scores", "hard",
             "dangling-to-shape", "/dev/full", "/dev/null", "a-folder", "unread",
             "no-such-folder/r.txt"]
    for name in cases:
        start = time.monotonic()
        run = subprocess.run([kelvox, "--record", name], cwd=folder, env=environment(folder),
                             capture_output=True, timeout=10)
        lines = run.stderr.decode(errors="replace").splitlines()
        if run.returncode != 2 or len(lines) != 1 or "cannot record into" not in lines[0]:
            failures.append("--record %s: status %d, %r" % (name, run.returncode, lines))
        if time.monotonic() - start > 5:
            failures.append("--record %s: took %.1f s" % (name, time.monotonic() - start))
    for name, content in before.items():
        if open(os.path.join(folder, name), "rb").read() != content:
            failures.append("%s changed by a refused --record" % name)


def catches_sigterm(pid):
    """Whether the process has its SIGTERM handler yet (SDL's, that closes the window)."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)) != 0
    except OSError:
        pass  # ended meanwhile: the caller sees it
    return False


def run_game(kelvox, folder, destination, failures, label, preexec=None, stdout=None,
             running_seconds=RUNNING_SECONDS):
    """Starts the game recording into destination; it must still run after running_seconds,
    end by SIGTERM then within END_WITHIN_SECONDS, and have told the failure once."""
    program = subprocess.Popen([kelvox, "--record", destination], cwd=folder,
                               env=environment(folder), stdout=stdout or subprocess.DEVNULL,
                               stderr=subprocess.PIPE, preexec_fn=preexec)
    started = time.monotonic()
    while program.poll() is None and not catches_sigterm(program.pid):
        if time.monotonic() - started > 10:
            failures.append("%s: no SIGTERM handler after 10 s" % label)
            break
        time.sleep(0.01)
    time.sleep(running_seconds)
    if program.poll() is not None:
        failures.append("%s: the game ended by itself with status %d" % (label, program.returncode))
    program.send_signal(signal.SIGTERM)
    start = time.monotonic()
    try:
        _, err = program.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
        _, err = program.communicate()
    took = time.monotonic() - start
    told = err.decode(errors="replace").count(TOLD)
    print("%s: ended %.2f s after SIGTERM, status %d, told %d time(s)" %
          (label, took, program.returncode, told))
    if took > END_WITHIN_SECONDS:
        failures.append("%s: SIGTERM took %.2f s" % (label, took))
    if program.returncode != 0:
        failures.append("%s: status %d" % (label, program.returncode))
    if told != 1:
        failures.append("%s: the failure told %d times: %s" % (label, told, err))
    return err


def size_limit():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))


def full_tmpfs(kelvox, folder, failures):
    mount = os.path.join(folder, "small")
    os.mkdir(mount)
    if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs",
                                            mount], capture_output=True).returncode != 0:
        print("full tmpfs: cannot mount one here; the file size limit stands for it")
        return
    try:
        filler = os.open(os.path.join(mount, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while True:
                os.write(filler, b"\0" * 512)
        except OSError as error:
            if error.errno != errno.ENOSPC:
                raise
        finally:
            os.close(filler)
        run_game(kelvox, folder, os.path.join(mount, "r.txt"), failures, "full tmpfs")
    finally:
        subprocess.run(["umount", mount])


def stalled_fifo(kelvox, folder, failures):
    fifo = os.path.join(folder, "stalled")
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    filler = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    # The pipe full before the game writes: its reader never reads.
    try:
        while True:
            os.write(filler, b"\0" * 4096)
    except BlockingIOError:
        pass
    try:
        run_game(kelvox, folder, fifo, failures, "stalled FIFO")
        # Ended while the writer still waits on the FIFO: the close waits a bounded time.
        run_game(kelvox, folder, fifo, failures, "stalled FIFO, ended at once",
                 running_seconds=0.2)
    finally:
        os.close(filler)
        os.close(reader)


def closed_pipe(kelvox, folder, failures):
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        run_game(kelvox, folder, "/dev/stdout", failures, "closed pipe", stdout=write_end)
    finally:
        os.close(write_end)


def main():
    kelvox = os.path.abspath(sys.argv[1])
    shapes = [os.path.join(sys.argv[2], name) for name in ("kelvox.ega", "kelvox.cga")]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for shape in shapes:
            shutil.copy(shape, folder)
        refusals(kelvox, folder, failures)
        run_game(kelvox, folder, "limited.txt", failures, "file size limit", preexec=size_limit)
        full_tmpfs(kelvox, folder, failures)
        stalled_fifo(kelvox, folder, failures)
        closed_pipe(kelvox, folder, failures)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
