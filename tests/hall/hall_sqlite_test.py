#!/usr/bin/env python3
"""The Hall on a real SQLite file over loopback HTTP: recordings made headless are verified and
give exactly their games; a restart keeps them, a resend does not double them; each refusal
gives its status; no entry of a starting table enters the Hall.

usage: hall_sqlite_test.py KELVOX_HALL KELVOX_SIM DATA_DIR"""
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

from hall_support import Hall, Recorder, check, game_script, run_test, table_bytes

HIGH_SCORE = 9999999


def expected_table(sent):
    """The Hall's table from the games each recording played, in the order they were verified."""
    games = []
    for recording_id, played, name in sent:
        for game in played:
            games.append({"name": game["name"] or name or "", "level": game["level"],
                          "score": game["score"], "recording": recording_id})
    games.sort(key=lambda game: -game["score"])  # stable: older first among equal scores
    return [dict(game, place=place) for place, game in enumerate(games, start=1)]


def check_command_line(hall):
    cases = [(["--help"], 0), (["--version"], 0), (["serve", "--bogus", "1"], 2),
             (["serve", "--workers", "many"], 2), (["serve", "--listen", "nowhere"], 2),
             (["submit", "x.script"], 2), ([], 2), (["play"], 2)]
    for args, status in cases:
        run = subprocess.run([hall, *args], capture_output=True, text=True, timeout=30)
        check(run.returncode == status, "kelvox-hall %s: status %d, not %d (%s)" %
              (args, run.returncode, status, run.stderr))
    version = subprocess.run([hall, "--version"], capture_output=True, text=True).stdout
    check(re.fullmatch(r"kelvox-hall \d+\.\d+\n", version), "--version: %r" % version)


def check_verified(hall_url, sent, hall, database):
    expected = expected_table(sent)
    check(hall.top() == expected, "the table %s\nis not %s" % (hall.top(), expected))
    for name in ("Ada", "<b id=x>", "Zo\u00eb"):
        status, games = hall.request("GET", "/api/players/" + urllib.parse.quote(name))
        mine = [{k: g[k] for k in ("name", "level", "score", "recording")}
                for g in expected if g["name"] == name]
        check(status == 200 and [{k: g[k] for k in mine[0]} for g in games] == mine,
              "player %s: %s %s, not %s" % (name, status, games, mine))
    check(not any(g["score"] == HIGH_SCORE for g in hall.top()),
          "an entry of a starting table entered the Hall")


def refusal_cases(recording):
    lines = recording.splitlines(keepends=True)
    events = [i for i, line in enumerate(lines) if line.startswith("at ")]
    at_ns, look = lines[events[3]].split()[1:]
    early_look = lines[:events[3]] + ["at %s %d\n" % (at_ns, int(look) - 40)] + lines[events[3] + 1:]
    cut_short = "".join(lines[:events[-1]])
    bad_line = lines[:7] + ["keycode 300 1\n"] + lines[7:]
    return [
        ("over 4 MB", "x" * (4 * 1024 * 1024 + 1), None, 413, "4 MB"),
        ("a script", "wait 100\nkey Space\n", None, 400, "line 1"),
        ("a faulty line", "".join(bad_line), None, 400, "line 8"),
        ("another version", recording.replace("# kelvox 1.0:", "# kelvox 0.9:", 1), None, 422,
         "0.9"),
        ("a name name entry does not take", recording, "x" * 21, 400, "name"),
        ("a replay that leaves its recording", "".join(early_look), None, "refused",
         "left its recording"),
        ("a replay past its last event", cut_short, None, "refused", "past its last event"),
    ]


def check_refusals(hall, recording):
    for what, body, name, status, reason in refusal_cases(recording):
        code, answer = hall.send(body, name)
        if status == "refused":
            check(code == 202, "%s: status %s %s" % (what, code, answer))
            verdict = hall.verdict(answer["id"])
            check(verdict["status"] == "refused" and reason in verdict["reason"] and
                  "\n" not in verdict["reason"] and verdict["games"] == [],
                  "%s: verdict %s" % (what, verdict))
            file_status, _ = hall.request("GET", "/api/recordings/%d/file" % answer["id"])
            check(file_status == 404, "%s: its file is still kept" % what)
        else:
            check(code == status and reason in answer["error"] and "\n" not in answer["error"],
                  "%s: %s %s, not %s naming %r" % (what, code, answer, status, reason))


def check_rate_limit(hall):
    codes = [hall.send("not a recording\n")[0] for _ in range(31)]
    check(codes == [400] * 30 + [429], "31 submissions a minute: %s" % codes)


def main(hall_path, sim, data_dir):
    check_command_line(hall_path)
    recorder = Recorder(sim, data_dir)
    work = tempfile.mkdtemp(prefix="kelvox-hall-sqlite-")
    database = "sqlite:" + os.path.join(work, "hall.sqlite3")
    try:
        ada, ada_games = recorder.record(game_script([(30, "Ada"), (12, "<b id=x>"), (40, "Ada")]))
        walk, walk_games = recorder.record(game_script([(20, "Ada")]))
        # A table of nothing but 9,999,999: the game earns no place and takes the name sent.
        high = table_bytes([("Cheat", 99, HIGH_SCORE)] * 40)
        zoe, zoe_games = recorder.record(game_script([(25, None)]), table=high)
        check(all(g["name"] is None for g in zoe_games), "a game without a place got a name")

        hall = Hall(hall_path, database)
        sent = []
        for recording, games, name in ((ada, ada_games, None), (walk, walk_games, "Bob"),
                                       (zoe, zoe_games, "Zo\u00eb")):
            code, answer = hall.send(recording, name)
            check(code == 202 and answer["status"] == "queued", "POST: %s %s" % (code, answer))
            verdict = hall.verdict(answer["id"])
            check(verdict["status"] == "verified", "verdict %s" % verdict)
            sent.append((answer["id"], games, name))
        check_verified(hall.base, sent, hall, database)

        # The same events with other comments (200 kB of them, sent as a form is), and another
        # name: the same recording.
        again = "# sent again\n" * 15000 + ada.replace("\nat ", "\n# a comment\nat ", 1)
        code, answer = hall.send(again, "Someone")
        check(code == 202 and answer["id"] == sent[0][0], "resend: %s %s" % (code, answer))
        status, file = hall.request("GET", "/api/recordings/%d/file" % sent[0][0])
        check(status == 200 and file.decode() == ada, "the recording's file is not as sent")
        check_refusals(hall, ada)
        check(hall.stop() == 0, "SIGTERM: not status 0")

        hall = Hall(hall_path, database)
        check_verified(hall.base, sent, hall, database)
        run = subprocess.run([hall_path, "submit", os.path.join(recorder.dir, "rec.script"),
                              "--name", "Cy", "--to", hall.base], capture_output=True, text=True,
                             timeout=120)
        check(run.returncode == 0 and '"verified"' in run.stdout, "submit: %s" % run.stdout)
        check(hall.stop() == 0, "SIGTERM: not status 0")
        hall = Hall(hall_path, database)  # its count of submissions starts afresh
        check_rate_limit(hall)
        check(hall.stop() == 0, "SIGTERM: not status 0")
    finally:
        recorder.close()
        subprocess.run(["rm", "-rf", work])
    print("hall on SQLite: verified, kept, refused as it should")
    return 0


if __name__ == "__main__":
    run_test(main, sys.argv[1:4])
