#!/usr/bin/env python3
"""`cpack -G DEB` makes a Debian package of each component of the install: `kelvox`, section
games with the game in /usr/games, and, where the Hall is built, `kelvox-hall`, section net with
the server and the simulator in /usr/bin, depending on the game's package of its version (the
shape files). Each has its Depends found by dpkg-shlibdeps, its files, a changelog of the
package's version, stripped and (in Release) hardened executables, and nothing lintian calls an
error, a warning or pedantic but what the package overrides.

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


def expected_packages(build_dir, app_id):
    """What each package must hold: section, executables, libraries among its Depends, files."""
    packages = {"kelvox": {
        "section": "games", "programs": ["usr/games/kelvox"],
        "libraries": ["libsdl2-2.0-0", "libpng16-16", "libc6"],
        "files": ["usr/share/kelvox/kelvox.ega", "usr/share/kelvox/kelvox.cga",
                  "usr/share/applications/%s.desktop" % app_id,
                  "usr/share/metainfo/%s.metainfo.xml" % app_id,
                  "usr/share/icons/hicolor/256x256/apps/%s.png" % app_id,
                  "usr/share/man/man6/kelvox.6.gz", "usr/share/lintian/overrides/kelvox"]}}
    if os.path.exists(os.path.join(build_dir, "bin", "kelvox-hall")):
        packages["kelvox-hall"] = {
            "section": "net", "programs": ["usr/bin/kelvox-hall", "usr/bin/kelvox-sim"],
            "libraries": ["libsqlite3-0", "libpq5", "libpng16-16", "libc6", "kelvox"],
            "files": ["usr/share/man/man8/kelvox-hall.8.gz", "usr/share/man/man6/kelvox-sim.6.gz",
                      "usr/share/doc/kelvox-hall/hall.md",
                      "usr/share/lintian/overrides/kelvox-hall"]}
    for name, package in packages.items():
        package["files"] += package["programs"] + ["usr/share/doc/%s/copyright" % name,
                                                   "usr/share/doc/%s/changelog.gz" % name]
    return packages


def check_package(checks, build_dir, root, deb, name, package):
    """Checks one package; returns the paths of its files."""
    fields = {}
    for field in ("Package", "Version", "Section", "Depends", "Architecture", "Maintainer",
                  "Homepage"):
        fields[field] = run("dpkg-deb", "-f", deb, field).stdout.strip()
        print("%s: %s" % (field, fields[field]))
    checks.expect(fields["Section"] == package["section"],
                  "%s: section %s" % (name, fields["Section"]))
    checks.expect(fields["Homepage"] == cache_value(build_dir, "KELVOX_HOMEPAGE"),
                  "%s: the Homepage is not the build's KELVOX_HOMEPAGE" % name)
    depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
    for library in package["libraries"]:
        checks.expect(library in depends, "%s: Depends lacks %s: %s" % (name, library, depends))
    if name == "kelvox-hall":
        checks.expect("kelvox (= %s)" % fields["Version"] in fields["Depends"],
                      "kelvox-hall does not depend on the game of its version: " + fields["Depends"])
    listing = run("dpkg-deb", "-c", deb).stdout
    for path in package["files"]:
        checks.expect((" ./" + path + "\n") in listing, "%s lacks /%s" % (name, path))

    tree = os.path.join(root, name)
    subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
    hardened = cache_value(build_dir, "CMAKE_BUILD_TYPE") == "Release"
    for program in package["programs"]:
        if os.path.isfile(os.path.join(tree, program)):
            check_executable(checks, os.path.join(tree, program), hardened)
    packed_changelog = os.path.join(tree, "usr/share/doc/%s/changelog.gz" % name)
    if os.path.isfile(packed_changelog):
        changelog = os.path.join(root, name + ".changelog")
        with gzip.open(packed_changelog) as packed, open(changelog, "wb") as plain:
            plain.write(packed.read())
        version = run("dpkg-parsechangelog", "-l", changelog, "-S", "Version").stdout.strip()
        checks.expect(version == fields["Version"],
                      "%s: the changelog's version %r is not the package's" % (name, version))
    # Of the files, not the folders: what dpkg would refuse to install twice.
    return {line.split(" ./", 1)[1] for line in listing.splitlines()
            if not line.startswith("d") and " ./" in line}


def main():
    build_dir = sys.argv[1]
    if len(sys.argv) > 2:
        app_id = sys.argv[2]
    else:
        entries = glob.glob(os.path.join(build_dir, "data", "*.desktop"))
        app_id = os.path.basename(entries[0])[:-len(".desktop")] if len(entries) == 1 else "?"
    checks = Checks()
    packages = expected_packages(build_dir, app_id)
    with tempfile.TemporaryDirectory() as root:
        result = subprocess.run(["cpack", "-G", "DEB", "-B", root, "--config",
                                 os.path.join(build_dir, "CPackConfig.cmake")],
                                capture_output=True, text=True)
        debs = {f.split("_")[0]: os.path.join(root, f) for f in os.listdir(root)
                if f.endswith(".deb")}
        if not checks.expect(result.returncode == 0 and sorted(debs) == sorted(packages),
                             "cpack made %s, not %s: %s %s" % (sorted(debs), sorted(packages),
                                                               result.stdout, result.stderr)):
            return checks.finish()
        owners = {}
        for name, package in packages.items():
            print("%s: %d bytes" % (os.path.basename(debs[name]), os.path.getsize(debs[name])))
            for path in check_package(checks, build_dir, root, debs[name], name, package):
                owners.setdefault(path, []).append(name)
        shared = {path: names for path, names in owners.items() if len(names) > 1}
        checks.expect(not shared, "files in more than one package: %s" % shared)

        if checks.expect(shutil.which("lintian") is not None, "lintian is not installed"):
            for name in packages:
                lint = run("lintian", "--pedantic", "--display-info", "--show-overrides",
                           "--tag-display-limit", "0", debs[name])
                print("lintian --pedantic %s:\n%s" % (name, lint.stdout.strip()))
                for line in lint.stdout.splitlines():
                    checks.expect(not line.startswith(FAILING_TAGS), "lintian: " + line)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
