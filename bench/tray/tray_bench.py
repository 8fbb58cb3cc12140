#!/usr/bin/env python3
"""Tray benchmarks: the program side by side with our tray backend alone
(tray_item_only) and a bare Qt 6 QSystemTrayIcon program (tray_floor), all
under a real xfce4-panel on a headless X server.

  (i)  start-up: process start to the watcher's StatusNotifierItemRegistered
       signal (as dbus-monitor stamps it), median of --runs runs each,
       alternating the programs;
  (ii) idle: all running side by side for --seconds; wakeups counted as the
       context switches of all their threads (/proc/<pid>/task/*/status), then
       VmRSS and RssAnon.

Run from the repository after building with -DQUILLMARK_BENCHMARKS=ON:
  python3 bench/tray/tray_bench.py --build build            (600 s idle period)
  python3 bench/tray/tray_bench.py --build build --seconds 60   (quick run)
"""

import argparse
import os
import queue
import re
import shlex
import statistics
import subprocess
import sys
import threading
import time
from datetime import date, datetime, timedelta
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from desktop import Desktop, wait_for  # noqa: E402

SIGNAL = re.compile(r"^signal time=([0-9.]+) .*member=(StatusNotifierItem(?:Un)?[Rr]egistered)")


class WatcherMonitor:
    """The watcher's item signals with the time dbus-monitor received them."""

    def __init__(self, desktop):
        self.events = queue.Queue()
        self.proc = desktop._spawn(
            ["dbus-monitor", "--session", "type='signal',interface='org.kde.StatusNotifierWatcher'"],
            stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        time.sleep(0.3)  # let the match rule settle

    def _read(self):
        for line in self.proc.stdout:
            match = SIGNAL.match(line)
            if match:
                self.events.put((match.group(2), float(match.group(1))))

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def next(self, member, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError(f"no {member} within {timeout} s")
            name, stamp = self.events.get(timeout=remaining)
            if name == member:
                return stamp


def start_to_registered(desktop, monitor, binary):
    monitor.drain()
    started = time.time()
    proc = desktop.start_app(binary)
    try:
        registered = monitor.next("StatusNotifierItemRegistered")
    finally:
        desktop.stop_app(proc)
    monitor.next("StatusNotifierItemUnregistered")
    time.sleep(0.3)
    return (registered - started) * 1000.0


def thread_switches(pid):
    """{tid: (name, context switches so far)} of every live thread of pid."""
    threads = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            text = (task / "status").read_text()
            name = (task / "comm").read_text().strip()
        except OSError:
            continue
        count = sum(int(re.search(rf"^{key}:\s+(\d+)", text, re.M).group(1))
                    for key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"))
        threads[int(task.name)] = (name, count)
    return threads


class WakeupCounter:
    """Context switches of all threads of a process from now on. Sampled once a
    second, so threads that end in the period (an idle thread pool) still count."""

    def __init__(self, pid):
        self.pid = pid
        self.first = {tid: count for tid, (_, count) in thread_switches(pid).items()}
        self.last = dict(self.first)
        self.names = {tid: name for tid, (name, _) in thread_switches(pid).items()}

    def sample(self):
        for tid, (name, count) in thread_switches(self.pid).items():
            self.first.setdefault(tid, 0)  # born in the period: all of it counts
            self.last[tid] = count
            self.names[tid] = name

    def by_thread(self):
        counts = {}
        for tid, count in self.last.items():
            name = self.names[tid]
            counts[name] = counts.get(name, 0) + count - self.first[tid]
        return counts


def memory_kib(pid):
    text = Path(f"/proc/{pid}/status").read_text()
    return {key: int(re.search(rf"^{key}:\s+(\d+) kB", text, re.M).group(1))
            for key in ("VmRSS", "RssAnon")}


def idle(desktop, monitor, programs, seconds):
    procs = {}
    for name, binary in programs.items():
        monitor.drain()
        procs[name] = desktop.start_app(binary)
        monitor.next("StatusNotifierItemRegistered")
    time.sleep(2.0)  # start-up work done
    counters = {name: WakeupCounter(proc.pid) for name, proc in procs.items()}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(min(1.0, max(0.0, end - time.monotonic())))
        for counter in counters.values():
            counter.sample()
    results = {}
    for name, proc in procs.items():
        if proc.poll() is not None:
            raise RuntimeError(f"{name} ended during the idle period")
        threads = counters[name].by_thread()
        results[name] = dict(wakeups=sum(threads.values()), threads=threads, **memory_kib(proc.pid))
    for proc in procs.values():
        desktop.stop_app(proc)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build"), help="build directory (default: build)")
    parser.add_argument("--runs", type=int, default=10, help="start-up runs per program (default 10)")
    parser.add_argument("--seconds", type=float, default=600, help="idle period (default 600)")
    parser.add_argument("--skip-startup", action="store_true")
    parser.add_argument("--skip-idle", action="store_true")
    args = parser.parse_args()

    if os.environ.get("QUILLMARK_BENCH_BUS") != "1":
        # A session bus of our own, as in the end-to-end tests.
        env = dict(os.environ, QUILLMARK_BENCH_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv], env)

    build = Path(args.build).resolve()
    programs = {"quillmark": str(build / "bin" / "quillmark"),
                "tray-only": str(build / "bin" / "tray_item_only"),
                "qt-floor": str(build / "bin" / "tray_floor")}
    for binary in programs.values():
        if not os.access(binary, os.X_OK):
            sys.exit(f"missing {binary}: build with -DQUILLMARK_BENCHMARKS=ON, "
                     "targets quillmark tray_item_only tray_floor")

    command = shlex.join(["python3", os.path.relpath(__file__, ROOT), *sys.argv[1:]])
    print(f"# reproduce (from {ROOT}): {command}")
    print(f"# host: xfce4-panel systray plugin on Xvfb; {os.cpu_count()} CPUs; {datetime.now():%Y-%m-%d %H:%M}")

    with Desktop(plugin="systray", tz="Europe/Berlin") as desktop:
        os.environ["TZ"] = "Europe/Berlin"
        time.tzset()
        noon = datetime.combine(date.today() - timedelta(days=12), datetime.min.time()).replace(hour=12)
        desktop.write_start_date(noon.timestamp())
        desktop.start_panel()
        monitor = WatcherMonitor(desktop)

        if not args.skip_startup:
            for binary in programs.values():  # warm the caches; not counted
                start_to_registered(desktop, monitor, binary)
            samples = {name: [] for name in programs}
            for _ in range(args.runs):
                for name, binary in programs.items():
                    samples[name].append(start_to_registered(desktop, monitor, binary))
            print("\n(i) process start -> item registered with the watcher, ms")
            print(f"{'program':<10} {'median':>8} {'min':>8} {'max':>8}  runs")
            for name, values in samples.items():
                print(f"{name:<10} {statistics.median(values):8.1f} {min(values):8.1f} {max(values):8.1f}  "
                      + " ".join(f"{v:.0f}" for v in values))

        if not args.skip_idle:
            results = idle(desktop, monitor, programs, args.seconds)
            print(f"\n(ii) idle for {args.seconds:g} s, side by side (after 2 s to settle)")
            print(f"{'program':<10} {'wakeups':>8} {'per min':>8} {'VmRSS MB':>9} {'RssAnon MB':>11}  by thread")
            for name, r in results.items():
                threads = ", ".join(f"{thread} {count}" for thread, count in sorted(r["threads"].items()))
                print(f"{name:<10} {r['wakeups']:8d} {r['wakeups'] * 60 / args.seconds:8.1f} "
                      f"{r['VmRSS'] / 1024:9.1f} {r['RssAnon'] / 1024:11.1f}  {threads}")


if __name__ == "__main__":
    main()
