#!/usr/bin/env python3
"""Figures of kelvox-hall (prints, asserts nothing), on SQLite and on a private PostgreSQL:
submissions accepted per second, replays verified per core-second (the server and its kelvox-sim
children, from /proc) and their speed against the games' real time, and GET /api/top latency
(median, p99) at a steady request rate from several connections.

usage: hall_bench.py KELVOX_HALL KELVOX_SIM DATA_DIR [--recordings N] [--rate R] [--seconds S]
                     [--postgres-bin DIR]"""
import argparse
import http.client
import json
import os
import statistics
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


def top_latency(hall, rate, seconds):
    """Latencies of GET /api/top at rate requests a second, each connection paced on its own."""
    host, port = hall.base[len("http://"):].split(":")
    latencies = []
    lock = threading.Lock()
    gap = CONNECTIONS / rate

    def load():
        connection = http.client.HTTPConnection(host, int(port), timeout=30)
        mine = []
        next_at = time.monotonic()
        end = next_at + seconds
        while next_at < end:
            delay = next_at - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            sent = time.monotonic()
            connection.request("GET", "/api/top?n=40")
            connection.getresponse().read()
            mine.append(time.monotonic() - sent)
            next_at += gap
        connection.close()
        with lock:
            latencies.extend(mine)

    threads = [threading.Thread(target=load) for _ in range(CONNECTIONS)]
    start = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return latencies, time.monotonic() - start


def bench(name, hall_path, database, made, args):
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
        latencies, load_s = top_latency(hall, args.rate, args.seconds)
        latencies.sort()
        p99 = latencies[int(len(latencies) * 0.99) - 1]
        print("%s: %d submissions accepted in %.2f s: %.0f/s" % (name, len(ids), post_s,
                                                                len(ids) / post_s))
        print("%s: %d replays verified in %.2f s of one worker, %.3f core-s (server and "
              "kelvox-sim): %.0f replays per core-second, %.0fx real time (%.1f s of games); "
              "a 10-minute game: %.3f core-s" % (name, len(ids), verify_s, cpu, len(ids) / cpu,
                                                 game_s / cpu, game_s, 600 * cpu / game_s))
        print("%s: GET /api/top?n=40 at %.0f req/s (%d connections, %d requests in %.1f s): "
              "median %.2f ms, p99 %.2f ms" % (name, len(latencies) / load_s, CONNECTIONS,
                                              len(latencies), load_s,
                                              statistics.median(latencies) * 1000, p99 * 1000))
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
    args = parser.parse_args()
    recorder = Recorder(args.sim, args.data_dir)
    try:
        made = make_recordings(recorder, args.recordings)
        work = recorder.dir
        bench("sqlite", args.hall, "sqlite:" + os.path.join(work, "bench.sqlite3"), made, args)
        if os.path.exists(os.path.join(args.postgres_bin, "initdb")):
            cluster = Cluster(args.postgres_bin)
            try:
                bench("postgresql", args.hall, cluster.conninfo, made, args)
            finally:
                cluster.close()
        else:
            print("postgresql: no server programs in %s" % args.postgres_bin)
    finally:
        recorder.close()


if __name__ == "__main__":
    main()
