"""The Hall's tests: recordings made headless by kelvox-sim, and kelvox-hall servers on loopback."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

# Bounds every wait of the tests: a Hall that stops answering fails them instead of hanging.
VERDICT_WAIT_S = 120


class Failure(Exception):
    pass


def table_bytes(entries):
    """A kelvox.t40 of 40 entries: (name, level, score), vacant ones filled with score 1."""
    entries = list(entries) + [("Vacant", 1, 1)] * (40 - len(entries))
    return b"".join(b"%20s%3d%7d" % (n.encode("cp437"), l, s) for n, l, s in entries[:40])


LOW_TABLE = table_bytes([("Old%02d" % i, 1, 20 - i // 2) for i in range(40)])


def game_script(games):
    """A session from the title: each game played for its ticks, ended by Ctrl and Alt, and its
    name typed when it earns a place (name None: the game asks for none); then the close."""
    lines = ["wait 8000", "key Space", 'until-text "Exit The Program"'] + ["key Down"] * 5
    for number, (ticks, name) in enumerate(games, start=1):
        lines += ["key Enter", "until-game %d" % number, "until-tick %d" % ticks,
                  "down Ctrl", "down Alt"]
        if name is not None:
            lines += ["until-text \"PLAYER'S NAME\"", "up Ctrl", "up Alt", "type " + name,
                      "key Enter"]
        else:
            lines += ['until-text "Exit The Program"', "up Ctrl", "up Alt"]
        lines += ['until-text "Exit The Program"']
    return "\n".join(lines + ["close"]) + "\n"


class Recorder:
    """Makes recordings with kelvox-sim in a folder of its own holding the shape files."""

    def __init__(self, sim, data_dir):
        self.sim = os.path.abspath(sim)
        self.dir = tempfile.mkdtemp(prefix="kelvox-hall-rec-")
        for shape in ("kelvox.ega", "kelvox.cga"):
            shutil.copy(os.path.join(data_dir, shape), self.dir)

    def record(self, script, table=LOW_TABLE, words=("EGA",)):
        """The recording's text and the games the run itself played (score, level, name)."""
        with open(os.path.join(self.dir, "kelvox.t40"), "wb") as out:
            out.write(table)
        for name, text in (("play.script", script),):
            with open(os.path.join(self.dir, name), "w") as out:
                out.write(text)
        run = subprocess.run([self.sim, "--script", "play.script", "--record", "rec.script",
                              "--games", "games.jsonl", "--", *words], cwd=self.dir,
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise Failure("kelvox-sim failed: " + run.stderr)
        with open(os.path.join(self.dir, "rec.script"), encoding="utf-8") as rec:
            recording = rec.read()
        with open(os.path.join(self.dir, "games.jsonl"), encoding="utf-8") as out:
            games = [json.loads(line) for line in out]
        return recording, games

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Hall:
    """One kelvox-hall serve on a free loopback port."""

    def __init__(self, hall, database, *options, user=None):
        command = [os.path.abspath(hall), "serve", "--listen", "127.0.0.1:0", "--database", database, *options]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        line = self.process.stdout.readline()
        found = re.match(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not found:
            self.process.kill()
            raise Failure("kelvox-hall did not start: %r %s" % (line, self.process.stderr.read()))
        self.base = "http://127.0.0.1:%s" % found.group(1)

    def request(self, method, path, body=None):
        """(status, parsed JSON or raw bytes) of one request."""
        req = urllib.request.Request(self.base + path, data=body, method=method)
        try:
            with urllib.request.urlopen(req, timeout=30) as answer:
                status, data, kind = answer.status, answer.read(), answer.headers.get_content_type()
        except urllib.error.HTTPError as error:
            status, data, kind = error.code, error.read(), error.headers.get_content_type()
        return status, json.loads(data) if kind == "application/json" else data

    def send(self, recording, name=None):
        query = "?name=" + urllib.parse.quote(name) if name is not None else ""
        body = recording.encode("utf-8") if isinstance(recording, str) else recording
        return self.request("POST", "/api/recordings" + query, body)

    def verdict(self, recording_id):
        deadline = time.monotonic() + VERDICT_WAIT_S
        while time.monotonic() < deadline:
            status, state = self.request("GET", "/api/recordings/%d" % recording_id)
            if status != 200:
                raise Failure("GET recording %d: %s %s" % (recording_id, status, state))
            if state["status"] != "queued":
                return state
            time.sleep(0.05)
        raise Failure("no verdict for recording %d within %d s" % (recording_id, VERDICT_WAIT_S))

    def top(self, n=1000):
        status, table = self.request("GET", "/api/top?n=%d" % n)
        if status != 200:
            raise Failure("GET /api/top: %s %s" % (status, table))
        return table

    def stop(self):
        """SIGTERM; its exit status."""
        self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout=30)

    def kill(self):
        self.process.kill()
        self.process.wait(timeout=30)


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_test(main, arguments):
    """Exits with main's status, or 1 after the failure's line."""
    try:
        sys.exit(main(*arguments))
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
