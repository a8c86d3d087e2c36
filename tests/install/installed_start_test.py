#!/usr/bin/env python3
"""The installed game's start: the command line answered before any window, no display told in
one line, and where its files live: the current folder when it holds the shape file, else the
installed shape files and the per-user folder, also after the install has been moved.

usage: installed_start_test.py BUILD_DIR VERSION"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

from installed import Checks, install, program_below_prefix
from window_game import Game  # found beside png_file, on the path installed set

# Long enough for the game to have loaded its files and to be showing the title.
RUN_SECONDS = 3


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("SDL_", "XDG_", "WAYLAND", "DISPLAY"))}
    env.update(extra)
    return env


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder)
                  for d, dirs, files in os.walk(folder) for f in files + dirs)


def fresh(root, name):
    path = os.path.join(root, name)
    os.makedirs(path)
    return path


def command_line(checks, kelvox, root, version):
    """Answers without a display, so no window can have opened for them."""
    cases = [
        (["--help"], 0, ["usage: kelvox", "EGA", "CGA", "QUIET", "--help", "--version", "F12",
                         "Right Shift", "kelvox.t40", "XDG_DATA_HOME"], ""),
        (["--version"], 0, ["kelvox %s\n" % version], ""),
        (["ega", "--version"], 0, ["kelvox %s\n" % version], ""),
        (["--bogus"], 2, [], "kelvox: unknown option --bogus\n"),
        (["CGA", "-q"], 2, [], "kelvox: unknown option -q\n"),
    ]
    for words, status, out_parts, err_start in cases:
        folder, home = fresh(root, "cl-folder"), fresh(root, "cl-home")
        result = subprocess.run([kelvox] + words, cwd=folder, env=clean_env(HOME=home),
                                capture_output=True, text=True, timeout=10)
        name = " ".join(words)
        checks.expect(result.returncode == status,
                      "%s: status %d, not %d" % (name, result.returncode, status))
        for part in out_parts:
            checks.expect(part in result.stdout, "%s: standard output lacks %r" % (name, part))
        checks.expect(result.stderr.startswith(err_start) and (err_start or not result.stderr),
                      "%s: standard error %r" % (name, result.stderr))
        checks.expect(files_under(folder) + files_under(home) == [],
                      "%s wrote files: %s" % (name, files_under(folder) + files_under(home)))
        shutil.rmtree(folder)
        shutil.rmtree(home)


def no_display(checks, kelvox, root):
    cases = [({}, "DISPLAY"), ({"DISPLAY": ":%d" % (900 + os.getpid() % 90)}, "X display :")]
    for extra, named in cases:
        folder, home = fresh(root, "nd-folder"), fresh(root, "nd-home")
        start = time.monotonic()
        result = subprocess.run([kelvox], cwd=folder, env=clean_env(HOME=home, **extra),
                                capture_output=True, text=True, timeout=10)
        seconds = time.monotonic() - start
        name = "no display %s" % extra
        checks.expect(result.returncode == 1, "%s: status %d" % (name, result.returncode))
        lines = result.stderr.splitlines()
        checks.expect(len(lines) == 1 and named in result.stderr,
                      "%s: standard error %r" % (name, result.stderr))
        checks.expect(result.stdout == "", "%s: standard output %r" % (name, result.stdout))
        checks.expect(seconds < 1.0, "%s: took %.2f s" % (name, seconds))
        checks.expect(files_under(folder) + files_under(home) == [],
                      "%s wrote files: %s" % (name, files_under(folder) + files_under(home)))
        print("%s: %.3f s, %s" % (name, seconds, result.stderr.strip()))
        shutil.rmtree(folder)
        shutil.rmtree(home)


def run_a_while(kelvox, folder, env):
    """Starts the game on SDL's dummy drivers, lets it reach the title, closes it."""
    drivers = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
    with Game(kelvox, folder, None, env=drivers, base=env) as game:
        return game.run_for(RUN_SECONDS)[:3]


def file_places(checks, prefix, program, root):
    kelvox = os.path.join(prefix, program)
    moved = os.path.join(root, "moved", "opt", "games")
    shutil.copytree(prefix, moved, symlinks=True)
    without_data = os.path.join(root, "bare")
    os.makedirs(os.path.join(without_data, "bin"))
    shutil.copy(kelvox, os.path.join(without_data, "bin"))

    # (name, executable, shape file in the current folder, XDG_DATA_HOME, status,
    #  where kelvox.t40 must be: "folder", "xdg", "home" or None)
    cases = [
        ("installed, fresh HOME", kelvox, False, None, 0, "home"),
        ("installed, XDG_DATA_HOME", kelvox, False, "xdg", 0, "xdg"),
        ("installed, relative XDG_DATA_HOME", kelvox, False, "relative/data", 0, "home"),
        ("moved install", os.path.join(moved, program), False, "xdg", 0, "xdg"),
        ("shape file in the current folder", kelvox, True, "xdg", 0, "folder"),
        ("no shape file anywhere", os.path.join(without_data, "bin", "kelvox"), False, "xdg", 3,
         None),
    ]
    for name, program, shape_here, data_home, status, keeper in cases:
        folder, home = fresh(root, "fp-folder"), fresh(root, "fp-home")
        env = clean_env(HOME=home)
        xdg = os.path.join(root, "fp-xdg")
        if data_home == "xdg":
            env["XDG_DATA_HOME"] = xdg
        elif data_home:
            env["XDG_DATA_HOME"] = data_home
        if shape_here:
            shutil.copy(os.path.join(prefix, "share/kelvox/kelvox.ega"), folder)
        code, out, err = run_a_while(program, folder, env)
        checks.expect(code == status, "%s: status %s, not %d (%s)" % (name, code, status, err))
        user = {"xdg": os.path.join(xdg, "kelvox"),
                "home": os.path.join(home, ".local/share/kelvox"), "folder": folder}
        for place, path in user.items():
            holds = os.path.isfile(os.path.join(path, "kelvox.t40"))
            checks.expect(holds == (place == keeper),
                          "%s: kelvox.t40 %s in the %s folder" % (name, "found" if holds else
                                                                  "missing", place))
        if keeper in ("xdg", "home"):
            mode = stat.S_IMODE(os.stat(user[keeper]).st_mode)
            checks.expect(mode == 0o700, "%s: per-user folder made with mode %o" % (name, mode))
            checks.expect(files_under(folder) == [],
                          "%s: written in the current folder: %s" % (name, files_under(folder)))
        if status == 3:
            checks.expect(out.startswith("Can't locate Shape File: Kelvox.EGA"),
                          "%s: standard output %r" % (name, out))
            lines = err.splitlines()
            checks.expect(len(lines) == 1 and folder in err and
                          os.path.join(without_data, "share/kelvox") in err,
                          "%s: standard error %r" % (name, err))
            checks.expect(files_under(folder) + files_under(home) == [] and
                          not os.path.exists(xdg), "%s: files were written" % name)
            print("%s: %s" % (name, err.strip()))
        for path in (folder, home, xdg):
            shutil.rmtree(path, ignore_errors=True)


def main():
    build_dir, version = sys.argv[1:3]
    checks = Checks()
    with tempfile.TemporaryDirectory() as root:
        prefix = install(build_dir, os.path.join(root, "dest"))
        program = program_below_prefix(build_dir)
        kelvox = os.path.join(prefix, program)
        command_line(checks, kelvox, root, version)
        no_display(checks, kelvox, root)
        file_places(checks, prefix, program, root)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
