#!/usr/bin/env python3
"""Tray benchmarks: the program side by side with our tray backend alone
(tray_item_only) and a bare Qt 6 QSystemTrayIcon program (tray_floor), all
under a real xfce4-panel on a headless X server.

  (i)  start-up: process start to the watcher's StatusNotifierItemRegistered
       signal (as dbus-monitor stamps it), median of --runs runs each,
       alternating the programs;
  (ii) idle: all running side by side for --seconds, the program in three
       states of its update check, each with its own preferences and network:
         offline     no route at all (a network namespace of its own, loopback
                     down); the feed is the build's own address
         online      its feed (on loopback, in a namespace of its own) answers
                     200 with a build that is not newer
         online-500  its feed answers HTTP 500 with an HTML page, so every
                     minute's automatic check fails and is tried again
       The online states run a build whose feed is https://127.0.0.1:47443 and
       whose extra CA file is <build>/e2e-feed/ca.pem (by default the variant of
       target quillmark_feed_variant; --online-binary names another). Counting starts
       once the first update check (10 s after launch) is over. Wakeups are the
       voluntary context switches of all threads of the process
       (/proc/<pid>/task/*/status), each one a sleep that something ended;
       then VmRSS, RssAnon and private memory (Private_Clean + Private_Dirty of
       /proc/<pid>/smaps_rollup). The exchange children are not part of a
       program's figures; the feed's request count says how many ran.

Run from the repository, as root (for the network namespaces), after building
with -DQUILLMARK_BENCHMARKS=ON (the ci preset) the targets quillmark tray_item_only tray_floor
quillmark_feed_variant:
  python3 bench/tray/tray_bench.py --build build-ci            (600 s idle period)
  python3 bench/tray/tray_bench.py --build build-ci --seconds 60   (quick run)
"""

import argparse
import json
import os
import queue
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import threading
import time
import tempfile
from datetime import date, datetime, timedelta
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from desktop import Desktop, wait_for  # noqa: E402

sys.path.insert(0, str(ROOT / "tests" / "update"))
import certificates  # noqa: E402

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
        # A wakeup is a sleep that something ended: a voluntary switch. Preemptions of a
        # thread already awake rise with whatever else the machine runs and are not counted.
        count = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", text, re.M).group(1))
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
    figures = {key: int(re.search(rf"^{key}:\s+(\d+) kB", text, re.M).group(1))
               for key in ("VmRSS", "RssAnon")}
    rollup = Path(f"/proc/{pid}/smaps_rollup").read_text()
    figures["Private"] = sum(int(re.search(rf"^{key}:\s+(\d+) kB", rollup, re.M).group(1))
                             for key in ("Private_Clean", "Private_Dirty"))
    return figures


# A session bus on a socket in the file system: abstract sockets belong to a
# network namespace, and the offline and online programs run in their own.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

FEED_PORT = 47443
FEED_SERVER = ROOT / "tests" / "update" / "feed_server.py"
NOT_NEWER = json.dumps({"version": "1.3", "build": 11, "url": "https://example.org/q.tgz"})


class Feed:
    """feed_server.py on 127.0.0.1:47443 in a network namespace of its own,
    trusted by the variant build through its CA file."""

    def __init__(self, desktop, work, ca_dir, reply):
        self.work = work
        certificates.make(work, ca_dir)
        (work / "replies.json").write_text(json.dumps({"/version.json": reply}))
        self.proc = desktop._spawn(
            ["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
             sys.executable, str(FEED_SERVER), "--cert", "server.pem", "--key", "server.key",
             "--control", str(work), "--port", str(FEED_PORT)],
            cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != str(FEED_PORT):
            raise RuntimeError("the feed server did not start: " + self.proc.stderr.read())

    def enter(self, argv):
        return ["nsenter", f"--net=/proc/{self.proc.pid}/ns/net", "--", *argv]

    def requests(self):
        path = self.work / "requests.jsonl"
        return len(path.read_text().splitlines()) if path.exists() else 0


def config_home(desktop, name, start_date, more=None):
    """Preferences of one program alone: its start date, any further keys given and, once
    it ran, its last check."""
    home = desktop.home / "config" / name
    prefs = home / "quillmark" / "preferences.json"
    prefs.parent.mkdir(parents=True)
    prefs.write_text(json.dumps({"startDate": {"date": float(start_date)}, **(more or {})}))
    return home


def own_instance(work, name, binary):
    """A copy of the program in a bundle of its own (<name>.app/bin with an Info.json), so
    its identifier, and with it its one-instance name on the bus, is its own: the states
    run side by side in one session instead of handing over to the first."""
    source = Path(binary).parent
    bundle = work / f"{name}.app"
    (bundle / "bin").mkdir(parents=True)
    for item in source.iterdir():
        if item.name in ("quillmark", "quillmark-exchange", "icons"):
            (shutil.copytree if item.is_dir() else shutil.copy2)(item, bundle / "bin" / item.name)
    identifier = "app.quillmark.bench." + re.sub(r"[^A-Za-z0-9]", "_", name)
    (bundle / "Info.json").write_text(json.dumps({"CFBundleIdentifier": identifier}))
    return str(bundle / "bin" / Path(binary).name)


def idle(desktop, monitor, programs, seconds, settle):
    procs = {}
    for name, (argv, env) in programs.items():
        monitor.drain()
        procs[name] = desktop._spawn(argv, env=dict(desktop.env, **env),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            monitor.next("StatusNotifierItemRegistered")
        except queue.Empty:
            proc = procs[name]
            ended = proc.poll()
            detail = proc.stderr.read().decode(errors="replace")[-2000:] if ended is not None else "still running"
            raise RuntimeError(f"{name} did not register its item (exit {ended}): {detail}") from None
    time.sleep(settle)  # start-up work and the first update check done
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
    parser.add_argument("--build", default=str(ROOT / "build-ci"),
                        help="build directory (default: build-ci, the ci preset's)")
    parser.add_argument("--runs", type=int, default=10, help="start-up runs per program (default 10)")
    parser.add_argument("--seconds", type=float, default=600, help="idle period (default 600)")
    parser.add_argument("--offline-binary", help="the program for start-up and the offline state "
                        "(default: <build>/bin/quillmark)")
    parser.add_argument("--online-binary", help="the program with the loopback feed "
                        "(default: <build>/e2e-feed-build/bin/quillmark)")
    parser.add_argument("--settle", type=float, default=15,
                        help="seconds from start to counting, past the first check (default 15)")
    parser.add_argument("--skip-startup", action="store_true")
    parser.add_argument("--skip-idle", action="store_true")
    parser.add_argument("--preferences", type=json.loads, default={},
                        help='further preferences for every state, as a JSON object, e.g. '
                        '\'{"milestoneAlerts": true, "showInBar": "yearsMonthsDays"}\'')
    args = parser.parse_args()

    if os.environ.get("QUILLMARK_BENCH_BUS") != "1":
        # A session bus of our own, as in the end-to-end tests.
        config = tempfile.NamedTemporaryFile("w", prefix="quillmark-bench-bus-", suffix=".conf",
                                             delete=False)
        config.write(BUS_CONFIG)
        config.close()
        env = dict(os.environ, QUILLMARK_BENCH_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", f"--config-file={config.name}", "--",
                                        sys.executable, *sys.argv], env)

    build = Path(args.build).resolve()
    programs = {"quillmark": args.offline_binary or str(build / "bin" / "quillmark"),
                "tray-only": str(build / "bin" / "tray_item_only"),
                "qt-floor": str(build / "bin" / "tray_floor")}
    variant = Path(args.online_binary or build / "e2e-feed-build" / "bin" / "quillmark").resolve()
    for binary in [*programs.values(), *([] if args.skip_idle else [str(variant)])]:
        if not os.access(binary, os.X_OK):
            sys.exit(f"missing {binary}: build with -DQUILLMARK_BENCHMARKS=ON, "
                     "targets quillmark tray_item_only tray_floor quillmark_feed_variant")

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
            # One CA for both feeds, at the path the variant trusts.
            ca_dir = desktop.home / "ca"
            ca_dir.mkdir()
            certificates.make_ca(ca_dir)
            (build / "e2e-feed").mkdir(exist_ok=True)
            shutil.copyfile(ca_dir / "ca.pem", build / "e2e-feed" / "ca.pem")
            feeds = {
                "online": Feed(desktop, desktop.home / "feed-online", ca_dir,
                               {"status": 200, "body": NOT_NEWER}),
                "online-500": Feed(desktop, desktop.home / "feed-500", ca_dir,
                                   {"status": 500, "body": "<html>Internal Server Error</html>"}),
            }
            start = noon.timestamp()
            idle_programs = {
                "offline": (["unshare", "--net", "--",
                             own_instance(desktop.home / "bundles", "offline", programs["quillmark"])],
                            {"XDG_CONFIG_HOME": str(config_home(desktop, "offline", start, args.preferences))}),
                **{name: (feed.enter([own_instance(desktop.home / "bundles", name, variant)]),
                          {"XDG_CONFIG_HOME": str(config_home(desktop, name, start, args.preferences))})
                   for name, feed in feeds.items()},
                "tray-only": ([programs["tray-only"]], {}),
                "qt-floor": ([programs["qt-floor"]], {}),
            }
            results = idle(desktop, monitor, idle_programs, args.seconds, args.settle)
            floor = results["qt-floor"]
            print(f"\n(ii) idle for {args.seconds:g} s, side by side, counted from {args.settle:g} s "
                  "after start (the first update check is over)")
            print(f"{'program':<11} {'wakeups':>8} {'per min':>8} {'VmRSS MB':>9} {'RssAnon MB':>11} "
                  f"{'Private MB':>11} {'feed req':>9}  vs qt-floor (VmRSS/RssAnon/Private MB)  by thread")
            for name, r in results.items():
                threads = ", ".join(f"{thread} {count}" for thread, count in sorted(r["threads"].items()))
                feed = str(feeds[name].requests()) if name in feeds else "-"
                delta = " ".join(f"{(r[k] - floor[k]) / 1024:+.1f}" for k in ("VmRSS", "RssAnon", "Private"))
                print(f"{name:<11} {r['wakeups']:8d} {r['wakeups'] * 60 / args.seconds:8.1f} "
                      f"{r['VmRSS'] / 1024:9.1f} {r['RssAnon'] / 1024:11.1f} {r['Private'] / 1024:11.1f} "
                      f"{feed:>9}  {delta:<36}  {threads}")


if __name__ == "__main__":
    main()
