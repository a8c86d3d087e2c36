#!/usr/bin/env python3
"""`cpack -G DEB` makes a Debian package of the installed tree: section games, Depends found by
dpkg-shlibdeps (SDL2 and libpng among them), the files of the install; lintian's view is printed
for information.

usage: debian_package_test.py BUILD_DIR APP_ID"""
import os
import shutil
import subprocess
import sys
import tempfile

from installed import Checks


def main():
    build_dir, app_id = sys.argv[1:3]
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
        for name in ("Package", "Version", "Section", "Depends", "Architecture", "Maintainer"):
            fields[name] = subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True,
                                          text=True).stdout.strip()
            print("%s: %s" % (name, fields[name]))
        checks.expect(fields["Package"] == "kelvox", "package name " + fields["Package"])
        checks.expect(fields["Section"] == "games", "section " + fields["Section"])
        depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
        for library in ("libsdl2-2.0-0", "libpng16-16", "libc6"):
            checks.expect(library in depends, "Depends lacks %s: %s" % (library, depends))
        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True).stdout
        for path in ("./usr/bin/kelvox", "./usr/share/kelvox/kelvox.ega",
                     "./usr/share/kelvox/kelvox.cga",
                     "./usr/share/applications/%s.desktop" % app_id,
                     "./usr/share/metainfo/%s.metainfo.xml" % app_id,
                     "./usr/share/icons/hicolor/256x256/apps/%s.png" % app_id,
                     "./usr/share/man/man6/kelvox.6.gz", "./usr/share/doc/kelvox/LICENSE"):
            checks.expect((" " + path + "\n") in listing, "the package lacks " + path)
        if shutil.which("lintian"):
            lint = subprocess.run(["lintian", "--no-tag-display-limit", deb],
                                  capture_output=True, text=True)
            print("lintian, for information:\n" + (lint.stdout + lint.stderr).strip())
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
