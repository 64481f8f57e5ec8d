#!/usr/bin/env python3
"""The test command's scheduler (scripts/test.sh execs it): runs the stages of scripts/stages.toml
side by side, each as soon as the stages it needs have passed or been left out.

Usage: scripts/runner.py [--table FILE] [--root DIR] [STAGE...]     scripts/runner.py --list

With no STAGE it runs every stage; with STAGEs, those and the stages they need. Each stage runs in
a session of its own, its output in build/test-logs/STAGE.log. The first failure ends the stages
still running (SIGTERM to every process of each session, SIGKILL after a grace) and starts no
more. At the end it prints each stage's start, wall time, processor time and verdict, with its
slowest CTest entries (from the stage's JUnit files), and the whole run's times.

Exit status: 0 when every stage passed (or was left out); 1 when one failed; 64 for a stage that
the table does not hold; 128+N when ended by signal N.
Standard library only: Debian 12's python3 (3.11, for tomllib).
"""

import argparse
import dataclasses
import fcntl
import os
import re
import resource
import select
import signal
import subprocess
import sys
import time
import tomllib
import xml.etree.ElementTree as ElementTree
from pathlib import Path

LEFT_OUT = 77  # a stage's exit code for "nothing to do this time"; its log's last line says why
GRACE = 20  # seconds a stage, or a service at the run's end, has between SIGTERM and SIGKILL
TAIL_LINES = 60  # of a failed stage's log, shown
SLOWEST = 12  # CTest entries shown under each stage
USAGE_ERROR = 64
NAME_WIDTH = 15


class TableError(Exception):
    pass


@dataclasses.dataclass
class Stage:
    name: str
    needs: list
    command: str
    about: str
    after: list = dataclasses.field(default_factory=list)
    gives_way: bool = False
    kind: str = "command"
    where: str = ""
    junit: list = dataclasses.field(default_factory=list)
    report: str = ""

    @property
    def service(self):
        return self.kind == "service"


@dataclasses.dataclass
class Table:
    stages: list  # every row, variants included, in the file's order
    where_variable: str = ""
    native_if: str = ""

    def rows(self, where):
        """The rows that hold where the 32-bit suites run so (where: "native" or "vm")."""
        return [s for s in self.stages if s.where in ("", where)]

    def names(self):
        return {s.name for s in self.stages}


WHERES = ("native", "vm")
FIELDS = {f.name for f in dataclasses.fields(Stage)}


def load_table(path):
    try:
        with open(path, "rb") as file:
            data = tomllib.load(file)
    except (OSError, tomllib.TOMLDecodeError) as error:
        raise TableError(f"{path}: {error}") from error
    stages = []
    for number, row in enumerate(data.get("stage", []), 1):
        unknown = set(row) - FIELDS
        missing = {"name", "needs", "command", "about"} - set(row)
        if unknown or missing:
            raise TableError(f"{path}: stage {number} ({row.get('name', '?')}): "
                             + ", ".join([f"unknown field {f}" for f in sorted(unknown)]
                                         + [f"no {f}" for f in sorted(missing)]))
        stage = Stage(**row)
        if stage.where not in ("",) + WHERES:
            raise TableError(f"{path}: {stage.name}: where is native or vm, not {stage.where!r}")
        if stage.kind not in ("command", "service"):
            raise TableError(f"{path}: {stage.name}: kind is service or command, not {stage.kind!r}")
        stages.append(stage)
    where = data.get("where", {})
    table = Table(stages, where.get("variable", ""), where.get("native_if", ""))
    if any(s.where for s in stages) and not (table.where_variable and table.native_if):
        raise TableError(f"{path}: rows with where need [where] variable and native_if")
    for mode in WHERES:
        rows = table.rows(mode)
        by_name = {}
        for stage in rows:
            if stage.name in by_name:
                raise TableError(f"{path}: two rows of {stage.name} where {mode}")
            by_name[stage.name] = stage
        for stage in rows:
            for need in stage.needs + stage.after:
                if need not in by_name:
                    raise TableError(f"{path}: {stage.name} needs {need}, which has no row where {mode}")
        check_no_cycle(by_name, path)
    return table


def check_no_cycle(by_name, path):
    done, path_now = set(), []

    def visit(name):
        if name in path_now:
            raise TableError(f"{path}: a cycle of needs: {' -> '.join(path_now[path_now.index(name):] + [name])}")
        if name in done:
            return
        path_now.append(name)
        for need in by_name[name].needs + by_name[name].after:
            visit(need)
        path_now.pop()
        done.add(name)

    for name in by_name:
        visit(name)


def table_rows(table):
    rows = [("stage", "needs", "gives way", "where", "description")]
    for stage in table.stages:
        needs = ", ".join(stage.needs) or "-"
        if stage.after:
            needs += "; after " + ", ".join(stage.after)
        rows.append((stage.name, needs, "yes" if stage.gives_way else "no", stage.where or "-", stage.about))
    return rows


def list_table(table):
    rows = table_rows(table)
    widths = [max(len(row[column]) for row in rows) for column in range(4)]
    return "\n".join("  ".join(f"{cell:<{width}}" for cell, width in zip(row, widths)) + "  " + row[4]
                     for row in rows)


def markdown_table(table):
    """The same table as Markdown, as README.md shows it (a test compares the two)."""
    head, *rows = table_rows(table)
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for name, needs, gives_way, where, about in rows:
        lines.append(f"| `{name}` | {needs} | {gives_way} | {where} | {about} |")
    return "\n".join(lines)


def nproc():
    return len(os.sched_getaffinity(0))


def tail(path, count):
    try:
        with open(path, "rb") as file:
            lines = file.read().decode(errors="replace").splitlines()
    except OSError:
        return []
    return lines[-count:]


def junit_entries(paths):
    """Each CTest entry's (seconds, name) in the JUnit files that exist, slowest first."""
    entries = []
    for path in paths:
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError):
            continue
        for case in root.iter("testcase"):
            try:
                entries.append((float(case.get("time", "")), case.get("name", "?")))
            except ValueError:
                continue
    return sorted(entries, key=lambda entry: -entry[0])


def exit_code(status):
    code = os.waitstatus_to_exitcode(status)
    return 128 - code if code < 0 else code


def session_processes(session):
    """The processes of SESSION (a stage's process id, which leads it), read from /proc."""
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rpartition(")")[2].split()
        except OSError:
            continue  # ended since the listing
        if len(fields) > 3 and fields[3] == str(session):
            pids.append(int(entry.name))
    return pids


@dataclasses.dataclass
class Run:
    stage: Stage
    process: subprocess.Popen
    started: float
    ready: bool = False  # a service that wrote its READY file


class Runner:
    def __init__(self, table, rows, wanted, explicit, root, where, out=sys.stdout):
        self.table = table
        self.order = [s for s in rows if s.name in wanted]
        self.by_name = {s.name: s for s in self.order}
        self.explicit = explicit
        self.root = root
        self.logs = root / "build" / "test-logs"
        self.where = where
        self.out = out
        self.state, self.started, self.took, self.cpu = {}, {}, {}, {}
        self.running = {}  # pid -> Run
        self.exports = {}  # from the services' READY files
        self.failed = []
        self.signal = None

    def say(self, text):
        print(text, file=self.out, flush=True)

    def log(self, name):
        return self.logs / f"{name}.log"

    # --- Starting and ending the stages -------------------------------------------------------------
    def environment(self, stage):
        env = dict(os.environ)
        env.update(self.exports)
        env["TEST_LOGS"] = str(self.logs)
        env["STAGE_JUNIT"] = str(self.logs / f"{stage.name}.junit.xml")
        if self.table.where_variable:
            env[self.table.where_variable] = self.where
        env.pop("STAGE_EXPLICIT", None)
        if stage.name in self.explicit:
            env["STAGE_EXPLICIT"] = "yes"
        env.pop("READY_FILE", None)
        if stage.service:
            env["READY_FILE"] = str(self.logs / f"{stage.name}.ready")
        return env

    def start(self, stage):
        self.state[stage.name] = "running"
        self.started[stage.name] = time.monotonic()
        self.say(f"== {stage.name}: {stage.about}")
        with open(self.log(stage.name), "wb") as log:
            process = subprocess.Popen(["bash", "-c", stage.command], cwd=self.root, env=self.environment(stage),
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                       start_new_session=True, preexec_fn=(lambda: os.nice(10)) if stage.gives_way else None)
        self.running[process.pid] = Run(stage, process, self.started[stage.name])

    def mark(self, name, verdict):
        """The marker a stage's late dependants wait on: STAGE.passed (also when left out) or STAGE.failed."""
        marker = "passed" if verdict in ("passed", "left out") else "failed"
        (self.logs / f"{name}.{marker}").write_text(verdict + "\n")

    def fail(self, name, code, why="FAILED"):
        self.state[name] = "failed"
        self.failed.append(name)
        self.mark(name, "failed")
        self.say(f"== {name:<{NAME_WIDTH}} {why} (exit code {code}) after {self.took[name]} s; "
                 f"the end of {self.log(name).relative_to(self.root)}:")
        for line in tail(self.log(name), TAIL_LINES):
            self.say("    " + line)

    def ended(self, run, code, usage):
        """A stage's process ended with CODE: its verdict."""
        stage, name = run.stage, run.stage.name
        run.process.returncode = code
        self.cpu[name] = usage.ru_utime + usage.ru_stime
        if stage.service and run.ready:
            # A service passed when it was ready: its wall time is the time it took to get there.
            if self.active() or self.startable():
                self.fail(name, code, "FAILED: ended while other stages ran")
            return
        self.took[name] = round(time.monotonic() - run.started)
        if stage.service:
            self.fail(name, code, "FAILED: ended before it was ready")
        elif code == 0:
            self.state[name] = "passed"
            self.mark(name, "passed")
            self.say(f"== {name:<{NAME_WIDTH}} passed in {self.took[name]} s")
        elif code == LEFT_OUT:
            self.state[name] = "left out"
            self.mark(name, "left out")
            reason = (tail(self.log(name), 1) or ["left out"])[0]
            self.say(f"== {name:<{NAME_WIDTH}} {reason}")
        else:
            self.fail(name, code)

    def check_ready(self, runs):
        """The services of RUNS whose READY file has appeared: passed, their NAME=VALUE lines exported."""
        for run in runs:
            ready_file = self.logs / f"{run.stage.name}.ready"
            if not run.stage.service or run.ready or not ready_file.exists():
                continue
            run.ready = True
            name = run.stage.name
            for line in ready_file.read_text().splitlines():
                key, equals, value = line.partition("=")
                if equals and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", key):
                    self.exports[key] = value
            self.took[name] = round(time.monotonic() - run.started)
            self.state[name] = "passed"
            self.mark(name, "passed")
            self.say(f"== {name:<{NAME_WIDTH}} passed in {self.took[name]} s (ready; it serves until the run's end)")

    # --- Waiting -----------------------------------------------------------------------------------
    def wait(self, timeout):
        """Waits at most TIMEOUT seconds for a child to end (or a signal), then reaps every child
        that has ended, as (Run, exit code, rusage)."""
        select.select([self.wakeup], [], [], timeout)
        try:
            while os.read(self.wakeup, 512):
                pass
        except BlockingIOError:
            pass
        ended = []
        while self.running:
            try:
                pid, status, usage = os.wait4(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                break
            if pid in self.running:
                ended.append((self.running.pop(pid), exit_code(status), usage))
        return ended

    def end(self, runs, verdict_of):
        """SIGTERM to each run's session, SIGKILL to those still there after the grace; waits for
        each, and calls verdict_of(run, code, usage, killed)."""
        for run in runs:
            self.signal_stage(run, signal.SIGTERM)
        pids = {run.process.pid for run in runs}
        killed = False
        deadline = time.monotonic() + GRACE
        while pids:
            now = time.monotonic()
            if now >= deadline:
                if killed:
                    break  # a process that SIGKILL does not end: nothing more to do about it
                killed = True
                for run in runs:
                    if run.process.pid in pids:
                        self.signal_stage(run, signal.SIGKILL)
                deadline = now + GRACE
            for run, code, usage in self.wait(min(0.5, max(deadline - now, 0))):
                pids.discard(run.process.pid)
                self.signal_stage(run, signal.SIGKILL)  # what the stage left behind
                verdict_of(run, code, usage, killed)

    @staticmethod
    def signal_stage(run, signum):
        """SIGNUM to every process of the stage's session: its process group, and the groups its
        tools made of their own (timeout makes one for itself and its command)."""
        session = run.process.pid
        for pid in session_processes(session):
            try:
                os.kill(pid, signum)
            except (ProcessLookupError, PermissionError):
                pass

    def end_after_failure(self):
        def verdict(run, code, usage, killed):
            name = run.stage.name
            self.cpu[name] = usage.ru_utime + usage.ru_stime
            if run.stage.service and run.ready:
                return
            self.took[name] = round(time.monotonic() - run.started)
            self.state[name] = "ended after the failure"
            self.mark(name, "ended after the failure")

        self.end(list(self.running.values()), verdict)

    def end_services(self):
        """At the run's end: every service still serving, ended; one that does not end cleanly fails."""
        def verdict(run, code, usage, killed):
            name = run.stage.name
            self.cpu[name] = usage.ru_utime + usage.ru_stime
            if killed:
                self.fail(name, code, f"FAILED: still there {GRACE} s after SIGTERM at the run's end")
            elif code not in (0, 128 + signal.SIGTERM):
                self.fail(name, code, "FAILED at its end")

        self.end(list(self.running.values()), verdict)

    # --- The schedule --------------------------------------------------------------------------------
    def is_ready(self, stage):
        return all(self.state.get(need) in ("passed", "left out") for need in stage.needs)

    def startable(self):
        return [s for s in self.order if s.name not in self.state and self.is_ready(s)]

    def active(self):
        """The runs that the schedule waits for: all but the services already serving."""
        return [run for run in self.running.values() if not (run.stage.service and run.ready)]

    def on_signal(self, signum, frame):
        self.signal = signum

    def run(self):
        self.logs.mkdir(parents=True, exist_ok=True)
        for stale in [*self.logs.glob("*.passed"), *self.logs.glob("*.failed"), *self.logs.glob("*.ready"),
                      *(self.logs / f"{s.name}.junit.xml" for s in self.order)]:
            stale.unlink(missing_ok=True)
        read, write = os.pipe()
        for fd in (read, write):
            fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)
        self.wakeup = read
        signal.set_wakeup_fd(write, warn_on_full_buffer=False)
        signal.signal(signal.SIGCHLD, lambda signum, frame: None)
        for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(signum, self.on_signal)
        self.run_start = time.monotonic()
        self.wall_start = time.time()
        try:
            while self.signal is None:
                if not self.failed:
                    for stage in self.startable():
                        self.start(stage)
                if self.failed or not self.active():
                    break
                ended = self.wait(0.2)
                # A service may have written its READY file just before it ended.
                self.check_ready([*self.running.values(), *(run for run, code, usage in ended)])
                for run, code, usage in ended:
                    self.ended(run, code, usage)
                # A failure ends the stages still running: their verdicts would come too late to matter.
                if self.failed:
                    self.end_after_failure()
            if self.signal is not None:
                self.end_after_failure()
        finally:
            if self.running:
                self.end_services()
        if self.signal is not None:
            self.say(f"== ended by signal {self.signal}")
            return 128 + self.signal
        self.report()
        if self.failed:
            self.say("== FAILED: " + " ".join(self.failed))
            return 1
        left = [s.name for s in self.order if self.state.get(s.name) == "left out"]
        self.say("== every stage passed" + (" but those left out: " + " ".join(left) if left else ""))
        return 0

    # --- The report ----------------------------------------------------------------------------------
    def report(self):
        self.say("== Stages (start after the run's start, wall time, processor time, verdict)")
        for stage in self.order:
            name = stage.name
            verdict = self.state.get(name, "not started")
            if name in self.took:
                start = round(self.started[name] - self.run_start)
                cpu = f"{self.cpu[name]:.0f} s" if name in self.cpu else "-"
                self.say(f"{start:6d} s {self.took[name]:6d} s {cpu:>8}  {name:<{NAME_WIDTH}} {verdict}")
            else:
                self.say(f"{'-':>6}   {'-':>6}   {'-':>8}  {name:<{NAME_WIDTH}} {verdict}")
            # Where the time of a stage goes: its slowest CTest entries, each with its own time. A
            # file older than the stage's start is an earlier run's.
            files = [self.logs / f"{name}.junit.xml"] + [self.root / path for path in stage.junit]
            since = self.wall_start + (self.started[name] - self.run_start) if name in self.started else None
            files = [f for f in files if since is not None and f.exists() and f.stat().st_mtime >= since - 1]
            entries = junit_entries(files)
            for seconds, entry in entries[:SLOWEST]:
                self.say(f"{seconds:32.1f} s  {entry}")
            if len(entries) > SLOWEST:
                self.say(f"{'':34} and {len(entries) - SLOWEST} more entries")
            if stage.report and name in self.started:
                pattern = re.compile(stage.report)
                for line in tail(self.log(name), sys.maxsize):
                    if pattern.search(line):
                        self.say(" " * 27 + line)
        children = resource.getrusage(resource.RUSAGE_CHILDREN)
        own = resource.getrusage(resource.RUSAGE_SELF)
        cpu = children.ru_utime + children.ru_stime + own.ru_utime + own.ru_stime
        wall = round(time.monotonic() - self.run_start)
        self.say(f"{'':6}   {wall:6d} s {cpu:6.0f} s  the whole run on {nproc()} cores")


def choose_where(table, root, out):
    """native or vm: where the 32-bit suites run this time (the table's [where])."""
    if not any(s.where for s in table.stages):
        return ""
    variable = table.where_variable
    if os.environ.get(variable) == "vm":
        print(f"== {variable}=vm: set so", file=out, flush=True)
        return "vm"
    probe = subprocess.run(["bash", "-c", table.native_if], cwd=root, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    where = "native" if probe.returncode == 0 else "vm"
    print(f"== {variable}={where}: {table.native_if} {'passed' if where == 'native' else 'failed'}", file=out,
          flush=True)
    return where


def wanted_stages(rows, names):
    by_name = {s.name: s for s in rows}
    wanted = set()

    def want(name):
        if name in wanted:
            return
        wanted.add(name)
        for need in by_name[name].needs + by_name[name].after:
            want(need)

    for name in names or [s.name for s in rows]:
        want(name)
    return wanted


def main(argv):
    here = Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(prog="test.sh", description="Runs the test command's stages.")
    parser.add_argument("--list", action="store_true", help="print the table of stages, and end")
    parser.add_argument("--markdown", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--table", type=Path, default=here / "stages.toml", help=argparse.SUPPRESS)
    parser.add_argument("--root", type=Path, default=here.parent, help=argparse.SUPPRESS)
    parser.add_argument("stages", nargs="*", metavar="STAGE")
    args, unknown = parser.parse_known_args(argv)
    root = args.root.resolve()
    try:
        table = load_table(args.table)
    except TableError as error:
        print(f"test.sh: {error}", file=sys.stderr)
        return USAGE_ERROR
    if args.list:
        print(markdown_table(table) if args.markdown else list_table(table))
        return 0
    for name in unknown + args.stages:
        if name not in table.names():
            print(f'test.sh: no stage "{name}" (scripts/test.sh --list)', file=sys.stderr)
            return USAGE_ERROR
    where = choose_where(table, root, sys.stdout)
    rows = table.rows(where) if where else table.stages
    for name in args.stages:
        if name not in {s.name for s in rows}:
            print(f'test.sh: no stage "{name}" where {table.where_variable}={where} (scripts/test.sh --list)',
                  file=sys.stderr)
            return USAGE_ERROR
    runner = Runner(table, rows, wanted_stages(rows, args.stages), set(args.stages), root, where)
    return runner.run()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
