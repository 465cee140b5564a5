#!/usr/bin/env python3
"""Start-up, memory and store-open figures of the built programs on the realistic corpus,
measured from outside like a user would see them. Run it inside scripts/test-session.sh
(bench/run.sh does that):

  bench/app_figures.py BUILD_DIR [--runs N] [--cpus N]

For an empty store, the corpus in the default area and the corpus with the all-areas filter, it
starts BUILD_DIR/bin/zorvapp N times (each on a fresh copy of the data folder, with its own
application id) and takes the time from the start of the process to its "first frame drawn" line
(the window, with a loading page while the stores open) and to its "first page drawn" line,
then the resident memory 2 s after the first page; then it times `zorvctl db stats drops` (wall
time and peak resident memory) on the corpus. Every program runs on the first N CPUs it may use
(4 by default), so that the figures do not depend on the size of the machine. It prints one table of medians
(min-max)."""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FIRST_FRAME_LINE = "zorvapp: first frame drawn"
# The window shows a loading page while the stores open; this line follows the first page.
FIRST_PAGE_LINE = "zorvapp: first page drawn"
START_TIMEOUT_S = 60
MEMORY_DELAY_S = 2.0
STOP_TIMEOUT_S = 15


def mib(kib):
    return kib / 1024.0


def resident_kib(pid, field):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for process {pid}")


class Workspace:
    """A pristine data folder per case; every run works on its own copy."""

    def __init__(self, root, cpus):
        self.root = root
        self.cpus = cpus
        self.runs = 0

    def pin(self):
        os.sched_setaffinity(0, self.cpus)

    def fresh_copy(self, case):
        self.runs += 1
        run_dir = os.path.join(self.root, f"run-{self.runs}")
        shutil.copytree(os.path.join(self.root, case), os.path.join(run_dir, "data"))
        shutil.copy(os.path.join(self.root, "secrets.json"), os.path.join(run_dir, "secrets.json"))
        return run_dir

    def environment(self, run_dir):
        env = dict(os.environ)
        env["ZORVAPP_DATA_DIR"] = os.path.join(run_dir, "data")
        env["ZORVAPP_SECRET_STORE"] = "file:" + os.path.join(run_dir, "secrets.json")
        # A unique name per run, so that no run hands its start to another one still running.
        env["ZORVAPP_APP_ID"] = f"app.zorvapp.Bench.p{os.getpid()}r{self.runs}"
        return env


def make_corpus(tool, workspace, case, all_areas):
    data = os.path.join(workspace.root, case)
    os.makedirs(data)
    env = dict(os.environ)
    env["ZORVAPP_SECRET_STORE"] = "file:" + os.path.join(workspace.root, "secrets.json")
    command = [tool, data] + (["--all-areas"] if all_areas else [])
    result = subprocess.run(command, env=env, check=True, capture_output=True, text=True)
    return result.stdout.strip()


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_app(zorvapp, workspace, case):
    """Seconds from exec to the first drawn frame and to the first page, and resident memory
    (KiB) 2 s after the first page."""
    run_dir = workspace.fresh_copy(case)
    drawn = threading.Event()
    paged = threading.Event()
    frame_at = []
    lines = []

    def read_errors(stream):
        for line in stream:
            lines.append(line.rstrip("\n"))
            if FIRST_FRAME_LINE in line:
                frame_at.append(time.monotonic())
                drawn.set()
            if FIRST_PAGE_LINE in line:
                paged.set()

    started = time.monotonic()
    process = subprocess.Popen([zorvapp], env=workspace.environment(run_dir),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, preexec_fn=workspace.pin)
    reader = threading.Thread(target=read_errors, args=(process.stderr,), daemon=True)
    reader.start()
    try:
        if not drawn.wait(START_TIMEOUT_S) or not paged.wait(START_TIMEOUT_S):
            raise RuntimeError("zorvapp drew no page within %d s:\n%s"
                               % (START_TIMEOUT_S, "\n".join(lines[-20:])))
        page_seconds = time.monotonic() - started
        seconds = frame_at[0] - started
        time.sleep(MEMORY_DELAY_S)
        if process.poll() is not None:
            raise RuntimeError("zorvapp ended early:\n" + "\n".join(lines[-20:]))
        rss = resident_kib(process.pid, "VmRSS")
    finally:
        stop(process)
        reader.join(STOP_TIMEOUT_S)
        shutil.rmtree(run_dir, ignore_errors=True)
    return seconds, page_seconds, rss


def open_in_cli(zorvctl, workspace, case):
    """Wall seconds and peak resident memory (KiB) of `zorvctl db stats drops`."""
    run_dir = workspace.fresh_copy(case)
    env = workspace.environment(run_dir)
    command = [zorvctl, "--data-dir", env["ZORVAPP_DATA_DIR"],
               "--secret-store", env["ZORVAPP_SECRET_STORE"], "db", "stats", "drops"]
    try:
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   preexec_fn=workspace.pin)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.monotonic() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        output = process.stdout.read().decode() + process.stderr.read().decode()
        if process.returncode != 0:
            raise RuntimeError("zorvctl failed: " + output)
    finally:
        shutil.rmtree(run_dir, ignore_errors=True)
    return seconds, usage.ru_maxrss


def summary(values, scale, unit, digits):
    scaled = [value * scale for value in values]
    return "%.*f %s (%.*f-%.*f)" % (digits, statistics.median(scaled), unit,
                                    digits, min(scaled), digits, max(scaled))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpus", type=int, default=4)
    options = parser.parse_args()
    zorvapp = os.path.join(options.build_dir, "bin", "zorvapp")
    zorvctl = os.path.join(options.build_dir, "src", "cli", "zorvctl")
    tool = os.path.join(options.build_dir, "bench", "bench_corpus")
    if not os.environ.get("DISPLAY"):
        sys.exit("app_figures.py needs a display: run it through scripts/test-session.sh")

    with tempfile.TemporaryDirectory(prefix="zorv-app-figures-") as root:
        cpus = sorted(os.sched_getaffinity(0))[:options.cpus]
        workspace = Workspace(root, cpus)
        os.makedirs(os.path.join(root, "empty"))
        corpus = make_corpus(tool, workspace, "corpus", all_areas=False)
        make_corpus(tool, workspace, "corpus-all", all_areas=True)
        print(f"corpus: {corpus}; on {len(cpus)} of {os.cpu_count()} CPUs, "
              f"{options.runs} runs each", flush=True)

        # The first GUI program of a session starts the accessibility bus; no case pays for that.
        start_app(zorvapp, workspace, "empty")
        rows = []
        for case, name in (("empty", "empty store"), ("corpus", "default area"),
                           ("corpus-all", "all areas")):
            starts, pages, memory = [], [], []
            for _ in range(options.runs):
                seconds, page_seconds, rss = start_app(zorvapp, workspace, case)
                starts.append(seconds)
                pages.append(page_seconds)
                memory.append(rss)
            rows.append((f"app start to first drawn frame, {name}", summary(starts, 1, "s", 2)))
            rows.append((f"app start to first page drawn, {name}", summary(pages, 1, "s", 2)))
            rows.append((f"app RSS 2 s after the first page, {name}",
                         summary(memory, 1 / 1024, "MiB", 0)))
        walls, peaks = [], []
        for _ in range(options.runs):
            seconds, peak = open_in_cli(zorvctl, workspace, "corpus")
            walls.append(seconds)
            peaks.append(peak)
        rows.append(("zorvctl db stats drops, wall time", summary(walls, 1, "s", 2)))
        rows.append(("zorvctl db stats drops, peak RSS", summary(peaks, 1 / 1024, "MiB", 0)))

    width = max(len(row[0]) for row in rows)
    value_width = max(len(row[1]) for row in rows + [("", "median (min-max)")])
    print("| %-*s | %-*s |" % (width, "figure", value_width, "median (min-max)"))
    print("|-%s-|-%s-|" % ("-" * width, "-" * value_width))
    for figure, value in rows:
        print("| %-*s | %-*s |" % (width, figure, value_width, value))


if __name__ == "__main__":
    main()
