#!/usr/bin/env python3
"""Figures of kelvox-hall (prints, asserts nothing), on SQLite and on a private PostgreSQL:
submissions accepted per second, replays verified per core-second (the server and its kelvox-sim
children, from /proc) and their speed against the games' real time, and GET /api/top latency
(median, p99) at a steady request rate from several connections (bench/hall_load, in C++).

usage: hall_bench.py KELVOX_HALL KELVOX_SIM DATA_DIR [--recordings N] [--rate R] [--seconds S]
                     [--postgres-bin DIR]"""
import argparse
import http.client
import json
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "hall"))
from hall_postgres_test import Cluster  # noqa: E402
from hall_support import Hall, Recorder, game_script  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
CONNECTIONS = 4


def cpu_seconds(pid):
    """The process's and its waited children's processor time."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return sum(int(f) for f in fields[11:15]) / CLOCK_TICKS


def make_recordings(recorder, count):
    made = []
    for i in range(count):
        recording, games = recorder.record(game_script([(10 + i % 25, "B%04d" % i)]))
        last_ns = max(int(line.split()[1]) for line in recording.splitlines()
                      if line.startswith("at "))
        made.append((recording, last_ns / 1e9))
    return made


def deep_recording(recorder, tool):
    """A recording of a ten-minute game played deep by the diving bot."""
    script = subprocess.run([tool, "10"], cwd=recorder.dir, capture_output=True, text=True,
                            timeout=300).stdout
    recording, games = recorder.record(script)
    return recording, games


def verify_one(hall, recording):
    """Processor seconds of the server and its child for one recording's replay."""
    before = cpu_seconds(hall.process.pid)
    _, answer = hall.send(recording)
    verdict = hall.verdict(answer["id"])
    return cpu_seconds(hall.process.pid) - before, verdict


def post_all(hall, made):
    """Submissions from CONNECTIONS connections at once: (ids, seconds)."""
    host, port = hall.base[len("http://"):].split(":")
    ids = []
    lock = threading.Lock()

    def send(part):
        connection = http.client.HTTPConnection(host, int(port), timeout=30)
        for recording, _ in part:
            connection.request("POST", "/api/recordings", body=recording.encode())
            answer = connection.getresponse()
            body = json.loads(answer.read())
            with lock:
                ids.append(body["id"])
        connection.close()

    threads = [threading.Thread(target=send, args=(made[i::CONNECTIONS],))
               for i in range(CONNECTIONS)]
    start = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return ids, time.monotonic() - start


def top_latency(hall, load_tool, rate, seconds):
    """(requests, seconds, median ms, p99 ms) of GET /api/top?n=40 at rate requests a second
    from CONNECTIONS keep-alive connections, each paced on its own (bench/hall_load)."""
    host, port = hall.base[len("http://"):].split(":")
    out = subprocess.run([load_tool, host, port, "/api/top?n=40", str(rate), str(seconds),
                          str(CONNECTIONS)], capture_output=True, text=True, check=True,
                         timeout=seconds + 60).stdout.split()
    return int(out[0]), float(out[1]), float(out[2]), float(out[3])


def bench(name, hall_path, database, made, deep, args):
    hall = Hall(hall_path, database, "--workers", "1", "--per-minute", "1000000")
    try:
        cpu_before = cpu_seconds(hall.process.pid)
        wall_before = time.monotonic()
        ids, post_s = post_all(hall, made)
        for recording_id in ids:
            hall.verdict(recording_id)
        verify_s = time.monotonic() - wall_before
        cpu = cpu_seconds(hall.process.pid) - cpu_before
        game_s = sum(seconds for _, seconds in made)
        deep_cpu, verdict = verify_one(hall, deep[0])
        deep_game = verdict["games"][0]
        print("%s: a ten-minute game played deep (level %d, score %d): verified in %.3f core-s" %
              (name, deep_game["level"], deep_game["score"], deep_cpu))
        requests, load_s, median_ms, p99_ms = top_latency(hall, args.load_tool, args.rate,
                                                          args.seconds)
        print("%s: %d submissions accepted in %.2f s: %.0f/s" % (name, len(ids), post_s,
                                                                len(ids) / post_s))
        print("%s: %d replays verified in %.2f s of one worker, %.3f core-s (server and "
              "kelvox-sim): %.0f replays per core-second, %.0fx real time (%.1f s of games); "
              "%.1f core-ms a replay" % (name, len(ids), verify_s, cpu, len(ids) / cpu,
                                                 game_s / cpu, game_s, 1000 * cpu / len(ids)))
        print("%s: GET /api/top?n=40 at %.0f req/s (%d connections, %d requests in %.1f s): "
              "median %.2f ms, p99 %.2f ms" % (name, requests / load_s, CONNECTIONS, requests,
                                              load_s, median_ms, p99_ms))
    finally:
        hall.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("hall")
    parser.add_argument("sim")
    parser.add_argument("data_dir")
    parser.add_argument("--recordings", type=int, default=200)
    parser.add_argument("--rate", type=float, default=1000)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--postgres-bin", default="/usr/lib/postgresql/15/bin")
    parser.add_argument("--deep-tool", help="deep_game_script (default: beside the simulator)")
    parser.add_argument("--load-tool", help="hall_load (default: beside the simulator)")
    args = parser.parse_args()
    recorder = Recorder(args.sim, args.data_dir)
    try:
        beside = os.path.dirname(os.path.abspath(args.sim))
        args.load_tool = args.load_tool or os.path.join(beside, "hall_load")
        made = make_recordings(recorder, args.recordings)
        deep = deep_recording(recorder, args.deep_tool or os.path.join(
            os.path.dirname(os.path.abspath(args.sim)), "deep_game_script"))
        work = recorder.dir
        bench("sqlite", args.hall, "sqlite:" + os.path.join(work, "bench.sqlite3"), made, deep, args)
        if os.path.exists(os.path.join(args.postgres_bin, "initdb")):
            cluster = Cluster(args.postgres_bin)
            try:
                bench("postgresql", args.hall, cluster.conninfo, made, deep, args)
            finally:
                cluster.close()
        else:
            print("postgresql: no server programs in %s" % args.postgres_bin)
    finally:
        recorder.close()


if __name__ == "__main__":
    main()
