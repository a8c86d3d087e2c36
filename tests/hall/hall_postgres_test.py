#!/usr/bin/env python3
"""Three Halls on one private PostgreSQL cluster: a few hundred distinct recordings spread over
them, one server SIGKILLed in the middle. Every recording ends verified exactly once, with its
own game, and all three servers (the killed one started again) answer the same table.

The cluster is the test's own: initdb and pg_ctl as an unprivileged user (nobody, when the test
runs as root) on a socket in a temporary folder; nothing listens on TCP.

usage: hall_postgres_test.py KELVOX_HALL KELVOX_SIM DATA_DIR POSTGRES_BIN_DIR"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

from hall_support import VERDICT_WAIT_S, Failure, Hall, Recorder, check, game_script, run_test

RECORDINGS = 240
KILL_AFTER = 80
LEASE_S = 5


class Cluster:
    def __init__(self, bin_dir):
        self.bin_dir = bin_dir
        self.dir = tempfile.mkdtemp(prefix="kelvox-hall-pg-")
        self.as_user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.dir, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                            "--clear-groups", "--"]
        self.data = os.path.join(self.dir, "data")
        self.socket_dir = os.path.join(self.dir, "socket")
        self.run("mkdir", self.socket_dir)
        self.run(os.path.join(bin_dir, "initdb"), "-D", self.data, "-U", "hall", "--auth=trust",
                 "-E", "UTF8", "--locale=C")
        options = "-k %s -c listen_addresses='' -c max_connections=200 -c fsync=off" % \
            self.socket_dir
        self.run(os.path.join(bin_dir, "pg_ctl"), "-D", self.data, "-o", options, "-l",
                 os.path.join(self.dir, "log"), "-w", "-t", "60", "start")
        self.conninfo = "host=%s dbname=postgres user=hall" % self.socket_dir

    def run(self, *command):
        done = subprocess.run(self.as_user + list(command), capture_output=True, text=True,
                              timeout=120, cwd=self.dir)
        if done.returncode != 0:
            raise Failure("%s: %s%s" % (command[0], done.stdout, done.stderr))

    def close(self):
        subprocess.run(self.as_user + [os.path.join(self.bin_dir, "pg_ctl"), "-D", self.data,
                                       "-m", "immediate", "stop"], capture_output=True,
                       timeout=60)
        shutil.rmtree(self.dir, ignore_errors=True)


def make_recordings(recorder):
    """RECORDINGS distinct sessions of one game each: (recording, its name, its score)."""
    made = []
    for i in range(RECORDINGS):
        name = "P%03d" % i
        recording, games = recorder.record(game_script([(10 + i % 25, name)]))
        check(len(games) == 1 and games[0]["name"] == name, "the run itself: %s" % games)
        made.append((recording, name, games[0]["score"]))
    return made


def main(hall_path, sim, data_dir, bin_dir):
    for program in ("initdb", "pg_ctl"):
        check(os.access(os.path.join(bin_dir, program), os.X_OK), "no %s in %s" % (program, bin_dir))
    recorder = Recorder(sim, data_dir)
    cluster = Cluster(bin_dir)
    halls = []
    try:
        made = make_recordings(recorder)
        options = ("--workers", "2", "--lease-seconds", str(LEASE_S), "--per-minute", "100000")
        halls = [Hall(hall_path, cluster.conninfo, *options) for _ in range(3)]
        ids = {}
        for i, (recording, name, score) in enumerate(made):
            if i == KILL_AFTER:
                halls[0].kill()  # mid-replay: its claimed jobs wait for their leases to run out
            hall = halls[i % 3] if i < KILL_AFTER else halls[1 + i % 2]
            code, answer = hall.send(recording)
            check(code == 202, "POST %d: %s %s" % (i, code, answer))
            ids[answer["id"]] = (name, score)
        check(len(ids) == RECORDINGS, "distinct recordings got %d ids" % len(ids))
        halls[0] = Hall(hall_path, cluster.conninfo, *options)

        deadline = time.monotonic() + VERDICT_WAIT_S
        for recording_id, (name, score) in ids.items():
            verdict = halls[1].verdict(recording_id)
            check(verdict["status"] == "verified" and
                  verdict["games"] == [{"name": name, "level": 1, "score": score}],
                  "recording %d: %s" % (recording_id, verdict))
            check(time.monotonic() < deadline, "the verdicts took over %d s" % VERDICT_WAIT_S)
        tables = [hall.top(1000) for hall in halls]
        check(tables[0] == tables[1] == tables[2], "the three servers answer different tables")
        seen = sorted(entry["recording"] for entry in tables[0])
        check(seen == sorted(ids), "not every recording once in the table: %d entries for %d" %
              (len(seen), len(ids)))
        for hall in halls:
            check(hall.stop() == 0, "SIGTERM: not status 0")
        halls = []
    finally:
        for hall in halls:
            if hall.process.poll() is None:
                hall.kill()
        cluster.close()
        recorder.close()
    print("hall on PostgreSQL: %d recordings over 3 servers, one killed: each verified once" %
          RECORDINGS)
    return 0


if __name__ == "__main__":
    run_test(main, sys.argv[1:5])
