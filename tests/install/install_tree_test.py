#!/usr/bin/env python3
"""`cmake --install` into a DESTDIR lays out the game as a packager expects, and what it lays out
passes the desktop's own validators: desktop entry, AppStream metainfo, man page, icons.

usage: install_tree_test.py SOURCE_DIR BUILD_DIR APP_ID"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

from installed import Checks, Png, cache_value, install, program_below_prefix

ICON_SIZES = (16, 32, 48, 64, 128, 256)


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def check_simulator_page(checks, simulator, page):
    """kelvox-sim.6 lists exactly the options `kelvox-sim --help` gives, of its version."""
    result = run(simulator, "--help")
    checks.expect(result.returncode == 0, "kelvox-sim --help: status %d" % result.returncode)
    helped = set(re.findall(r"--[a-z-]+", result.stdout))
    with gzip.open(page, "rt") as f:
        text = f.read()
    options = text.split(".SH OPTIONS", 1)[-1].split(".SH ", 1)[0]
    documented = {option.replace("\\-", "-")
                  for option in re.findall(r"^\.BI? ((?:\\-)+[a-z\\-]+)", options, re.M)}
    checks.expect(helped == documented, "kelvox-sim --help gives %s, its man page %s"
                  % (sorted(helped), sorted(documented)))
    version = run(simulator, "--version").stdout.split()[-1:]
    checks.expect(version and '"Kelvox %s"' % version[0] in text.split("\n", 1)[0],
                  "kelvox-sim.6 is not of kelvox-sim %s" % version)


def main():
    source_dir, build_dir, app_id = sys.argv[1:4]
    checks = Checks()
    with tempfile.TemporaryDirectory() as root:
        prefix = install(build_dir, os.path.join(root, "dest"))
        program = program_below_prefix(build_dir)
        # The player's docs only: the developers' stay in the source tree.
        expected = [program, "share/kelvox/kelvox.ega", "share/kelvox/kelvox.cga",
                    "share/applications/%s.desktop" % app_id,
                    "share/metainfo/%s.metainfo.xml" % app_id, "share/man/man6/kelvox.6.gz",
                    "share/doc/kelvox/copyright", "share/doc/kelvox/changelog.gz",
                    "share/doc/kelvox/README.md", "share/doc/kelvox/behaviour.md",
                    "share/lintian/overrides/kelvox"]
        expected += ["share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, app_id) for n in ICON_SIZES]
        expected.append("share/icons/hicolor/scalable/apps/%s.svg" % app_id)
        # The Hall's package: the server and the simulator it runs side by side, with their docs.
        hall_dir = cache_value(build_dir, "KELVOX_HALL_BINDIR")
        hall = os.path.exists(os.path.join(build_dir, "bin", "kelvox-hall"))
        if hall:
            expected += [hall_dir + "/kelvox-hall", hall_dir + "/kelvox-sim",
                         "share/man/man8/kelvox-hall.8.gz", "share/man/man6/kelvox-sim.6.gz",
                         "share/doc/kelvox-hall/hall.md", "share/doc/kelvox-hall/copyright",
                         "share/doc/kelvox-hall/changelog.gz", "share/lintian/overrides/kelvox-hall"]
        for path in expected:
            checks.expect(os.path.isfile(os.path.join(prefix, path)), "not installed: " + path)
        found = sorted(os.path.relpath(os.path.join(d, f), prefix)
                       for d, _, files in os.walk(prefix) for f in files)
        checks.expect(sorted(expected) == found,
                      "installed beyond the list: %s" % sorted(set(found) - set(expected)))
        checks.expect(os.access(os.path.join(prefix, program), os.X_OK),
                      program + " is not executable")
        # The licence's whole text, line for line, in the copyright file.
        with open(os.path.join(source_dir, "LICENSE")) as f:
            licence = [line.strip() for line in f if line.strip()]
        with open(os.path.join(prefix, "share/doc/kelvox/copyright")) as f:
            copyright_lines = [line.strip() for line in f]
        missing = [line for line in licence[2:] if line not in copyright_lines]
        checks.expect(not missing, "the copyright file lacks the licence's lines: %s" % missing)
        for name in ("kelvox.ega", "kelvox.cga"):
            with open(os.path.join(build_dir, "bin", name), "rb") as a, \
                    open(os.path.join(prefix, "share/kelvox", name), "rb") as b:
                checks.expect(a.read() == b.read(), "installed %s differs from the build's" % name)

        desktop = os.path.join(prefix, "share/applications/%s.desktop" % app_id)
        result = run("desktop-file-validate", desktop)
        checks.expect(result.returncode == 0 and result.stdout.strip() == "",
                      "desktop-file-validate: " + result.stdout + result.stderr)
        with open(desktop) as f:
            entry = f.read()
        checks.expect("Categories=Game;ArcadeGame;" in entry, "desktop entry's categories")
        checks.expect("Icon=%s\n" % app_id in entry, "desktop entry's icon")

        metainfo = os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % app_id)
        result = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo)
        print(result.stdout.strip())
        checks.expect(result.returncode == 0, "appstreamcli validate: " + result.stdout)
        with open(metainfo) as f:
            meta = f.read()
        for part in ("<content_rating", "<release ", app_id + ".desktop"):
            checks.expect(part in meta, "metainfo lacks " + part)
        # The project's addresses when the build knows them, and none made up when it does not.
        homepage = cache_value(build_dir, "KELVOX_HOMEPAGE")
        if homepage:
            for part in ('<url type="homepage">%s</url>' % homepage, '<url type="bugtracker">',
                         "<caption>"):
                checks.expect(part in meta, "metainfo lacks " + part)
        else:
            checks.expect("<url" not in meta and "<image>" not in meta,
                          "metainfo names addresses the build does not know")

        with gzip.open(os.path.join(prefix, "share/man/man6/kelvox.6.gz"), "rt") as f:
            page = f.read()
        result = run("groff", "-man", "-ww", "-Tutf8", input=page)
        checks.expect(result.returncode == 0 and result.stderr == "",
                      "groff warns: " + result.stderr)
        for section in ("COMMAND WORDS", "OPTIONS", "CONTROLS", "FILES", "ENVIRONMENT",
                        "EXIT STATUS"):
            checks.expect(".SH " + section in page, "man page lacks " + section)
        if hall:
            for page in ("man8/kelvox-hall.8.gz", "man6/kelvox-sim.6.gz"):
                with gzip.open(os.path.join(prefix, "share/man", page), "rt") as f:
                    result = run("groff", "-man", "-ww", "-Tutf8", input=f.read())
                checks.expect(result.returncode == 0 and result.stderr == "",
                              "groff warns on %s: %s" % (page, result.stderr))
            check_simulator_page(checks, os.path.join(prefix, hall_dir, "kelvox-sim"),
                                 os.path.join(prefix, "share/man/man6/kelvox-sim.6.gz"))

        for n in ICON_SIZES:
            icon = Png(os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (n, n,
                                                                                     app_id)))
            checks.expect((icon.width, icon.height) == (n, n),
                          "icon %d is %dx%d" % (n, icon.width, icon.height))
            alpha = [px[3] for row in icon.rows for px in row]
            checks.expect(alpha[0] == 0, "icon %d: the corner is not transparent" % n)
            opaque = sum(1 for a in alpha if a == 255) / len(alpha)
            checks.expect(0.2 < opaque < 0.9, "icon %d: %.0f%% opaque" % (n, 100 * opaque))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
