"""What the tests of the installed game share: an install of the build tree into a DESTDIR, the
PNG reader, and a check that reports every failure."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_file import Png  # noqa: E402,F401  (the tests import it from here)

PREFIX = "/usr"


def install(build_dir, destdir):
    """Installs the build tree as `cmake --install` does for a packager; returns the prefix."""
    env = dict(os.environ, DESTDIR=destdir)
    subprocess.run(["cmake", "--install", build_dir, "--prefix", PREFIX], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return destdir + PREFIX


def cache_value(build_dir, name):
    """A variable of the build's CMake cache; empty when it holds none."""
    with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].rstrip("\n")
    return ""


def program_below_prefix(build_dir):
    """Where the install puts kelvox below the prefix: in the build's CMAKE_INSTALL_BINDIR."""
    return os.path.join(cache_value(build_dir, "CMAKE_INSTALL_BINDIR"), "kelvox")


class Checks:
    """Collects failures so that one run reports all of them."""

    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition

    def finish(self):
        for failure in self.failures:
            print("FAIL:", failure)
        return 1 if self.failures else 0
