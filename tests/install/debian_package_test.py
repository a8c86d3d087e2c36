#!/usr/bin/env python3
"""`cpack -G DEB` makes a Debian package of the installed tree: section games with the executable
in /usr/games, Depends found by dpkg-shlibdeps (SDL2 and libpng among them), the files of the
install, a changelog of the package's version, stripped and (in Release) hardened executables,
and nothing lintian calls an error, a warning or pedantic but what the package overrides.

usage: debian_package_test.py BUILD_DIR [APP_ID]
APP_ID is by default the name of the build's desktop entry (BUILD_DIR/data/APP_ID.desktop)."""
import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

from installed import Checks, cache_value

# What lintian says of a package that is not clean.
FAILING_TAGS = ("E:", "W:", "P:")


def run(*args):
    return subprocess.run(args, capture_output=True, text=True)


def check_executable(checks, program, hardened):
    """Stripped as Debian's tools strip, position-independent, and, hardened, bound at start with
    fortified functions."""
    sections = run("readelf", "-SW", program).stdout
    for section in (".symtab", ".comment", ".debug_info"):
        checks.expect(" %s " % section not in sections, "the executable keeps " + section)
    checks.expect("DYN (Position-Independent Executable" in run("readelf", "-h", program).stdout,
                  "the executable is not position-independent")
    if hardened:
        checks.expect("BIND_NOW" in run("readelf", "-d", program).stdout,
                      "the executable's relocations are not bound at start")
        checks.expect("_chk" in run("readelf", "--dyn-syms", "-W", program).stdout,
                      "the executable calls no fortified function")


def main():
    build_dir = sys.argv[1]
    if len(sys.argv) > 2:
        app_id = sys.argv[2]
    else:
        entries = glob.glob(os.path.join(build_dir, "data", "*.desktop"))
        app_id = os.path.basename(entries[0])[:-len(".desktop")] if len(entries) == 1 else "?"
    checks = Checks()
    with tempfile.TemporaryDirectory() as root:
        result = subprocess.run(["cpack", "-G", "DEB", "-B", root, "--config",
                                 os.path.join(build_dir, "CPackConfig.cmake")],
                                capture_output=True, text=True)
        packages = [f for f in os.listdir(root) if f.endswith(".deb")]
        if not checks.expect(result.returncode == 0 and len(packages) == 1,
                             "cpack: %s %s" % (result.stdout, result.stderr)):
            return checks.finish()
        deb = os.path.join(root, packages[0])
        print("%s: %d bytes" % (packages[0], os.path.getsize(deb)))
        fields = {}
        for name in ("Package", "Version", "Section", "Depends", "Architecture", "Maintainer",
                     "Homepage"):
            fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
            print("%s: %s" % (name, fields[name]))
        checks.expect(fields["Package"] == "kelvox", "package name " + fields["Package"])
        checks.expect(fields["Section"] == "games", "section " + fields["Section"])
        checks.expect(fields["Homepage"] == cache_value(build_dir, "KELVOX_HOMEPAGE"),
                      "the Homepage is not the build's KELVOX_HOMEPAGE")
        depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
        for library in ("libsdl2-2.0-0", "libpng16-16", "libc6"):
            checks.expect(library in depends, "Depends lacks %s: %s" % (library, depends))
        listing = run("dpkg-deb", "-c", deb).stdout
        for path in ("./usr/games/kelvox", "./usr/share/kelvox/kelvox.ega",
                     "./usr/share/kelvox/kelvox.cga",
                     "./usr/share/applications/%s.desktop" % app_id,
                     "./usr/share/metainfo/%s.metainfo.xml" % app_id,
                     "./usr/share/icons/hicolor/256x256/apps/%s.png" % app_id,
                     "./usr/share/man/man6/kelvox.6.gz", "./usr/share/doc/kelvox/copyright",
                     "./usr/share/doc/kelvox/changelog.gz"):
            checks.expect((" " + path + "\n") in listing, "the package lacks " + path)

        tree = os.path.join(root, "tree")
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
        program = os.path.join(tree, "usr/games/kelvox")
        if os.path.isfile(program):
            hardened = cache_value(build_dir, "CMAKE_BUILD_TYPE") == "Release"
            check_executable(checks, program, hardened)
        packed_changelog = os.path.join(tree, "usr/share/doc/kelvox/changelog.gz")
        if os.path.isfile(packed_changelog):
            changelog = os.path.join(root, "changelog")
            with gzip.open(packed_changelog) as packed, open(changelog, "wb") as plain:
                plain.write(packed.read())
            version = run("dpkg-parsechangelog", "-l", changelog, "-S", "Version").stdout.strip()
            checks.expect(version == fields["Version"],
                          "the changelog's version %r is not the package's" % version)

        if checks.expect(shutil.which("lintian") is not None, "lintian is not installed"):
            lint = run("lintian", "--pedantic", "--display-info", "--show-overrides",
                       "--tag-display-limit", "0", deb)
            print("lintian --pedantic:\n" + lint.stdout.strip())
            for line in lint.stdout.splitlines():
                checks.expect(not line.startswith(FAILING_TAGS), "lintian: " + line)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
