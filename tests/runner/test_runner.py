#!/usr/bin/env python3
"""The test command's scheduler (scripts/runner.py) over small tables of shell one-liners, each run
in a temporary folder. The commands order themselves through the marker files they wait on (each
wait bounded), never through sleeps: a wrong schedule shows as a stage that fails its wait."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RUNNER = Path(__file__).resolve().parents[2] / "scripts" / "runner.py"
# Waits until a file exists, for at most 30 s; else says so and fails the stage.
WAIT_FOR = 'waitfor() { for _ in $(seq 300); do [ -e "$1" ] && return 0; sleep 0.1; done; echo "no $1"; exit 9; }; '


def running(pid):
    """Whether the process runs (a zombie, ended but not yet reaped by the init process, does not)."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except FileNotFoundError:
        return False
    return stat.rpartition(")")[2].split()[0] != "Z"


def row(name, command, **fields):
    lines = ["[[stage]]", f"name = {name!r}", f"command = '''{WAIT_FOR}{command}'''", f"about = 'the {name} stage'"]
    fields.setdefault("needs", [])
    for key, value in fields.items():
        lines.append(f"{key} = {value!r}".replace("True", "true"))
    return "\n".join(lines) + "\n"


class RunnerTest(unittest.TestCase):
    def run_table(self, rows, *stages, where=None, env=None):
        folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        text = ""
        if where is not None:
            text = f"[where]\nvariable = 'SUITES_IN'\nnative_if = {where!r}\n"
        (folder / "stages.toml").write_text(text + "\n".join(rows))
        result = subprocess.run([sys.executable, RUNNER, "--root", folder, "--table", folder / "stages.toml", *stages],
                                capture_output=True, text=True, timeout=240, env={**os.environ, **(env or {})})
        return result, folder / "build" / "test-logs"

    def test_stages_run_once_what_they_need_is_done_and_the_service_serves_until_the_end(self):
        rows = [
            row("first", 'echo \'<testsuite><testcase name="quick" time="0.5"/><testcase name="slowest" time="2.25"/>'
                '</testsuite>\' >"$STAGE_JUNIT"; mkdir -p elsewhere; echo \'<testsuite><testcase name="other" '
                'time="1.0"/></testsuite>\' >elsewhere/more.xml', junit=["elsewhere/more.xml"]),
            row("session", 'trap \'touch "$TEST_LOGS/session.ended"; exit 0\' TERM; test -e "$TEST_LOGS/first.passed"; '
                'printf "POOL=%s/pool\\nOTHER=x y\\n" "$PWD" >"$READY_FILE.new"; mv "$READY_FILE.new" "$READY_FILE"; '
                'sleep 1000 & wait', needs=["first"], kind="service"),
            row("uses-session", 'test "$POOL" = "$PWD/pool" && test "$OTHER" = "x y" && test -e "$TEST_LOGS/session.passed"',
                needs=["session"]),
            # The late need: started before "packed" passes, which waits for it to have started.
            row("sends-late", 'touch "$TEST_LOGS/sends-late.started"; waitfor "$TEST_LOGS/packed.passed"; '
                'test ! -e "$TEST_LOGS/session.ended"', needs=["first"], after=["packed"]),
            row("packed", 'waitfor "$TEST_LOGS/sends-late.started"', needs=["first"]),
            row("maybe", '[ "${STAGE_EXPLICIT:-}" = yes ] || { echo "nothing to do here"; exit 77; }'),
            row("after-maybe", 'test -e "$TEST_LOGS/maybe.passed"', needs=["maybe"]),
            row("variant", 'echo "native $SUITES_IN"', where="native"),
            row("variant", 'echo "vm $SUITES_IN"', where="vm"),
        ]
        result, logs = self.run_table(rows, "uses-session", "sends-late", "after-maybe", "variant", where="true")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("== maybe           nothing to do here\n", result.stdout)
        self.assertTrue(result.stdout.endswith("== every stage passed but those left out: maybe\n"), result.stdout)
        self.assertTrue((logs / "session.ended").exists(), "the service was not ended at the run's end")
        self.assertEqual((logs / "variant.log").read_text(), "native native\n")
        slowest = [line.split() for line in result.stdout.splitlines() if re.fullmatch(r" +[0-9.]+ s  \S+", line)]
        self.assertEqual(slowest, [["2.2", "s", "slowest"], ["1.0", "s", "other"], ["0.5", "s", "quick"]])

        # Named, the stage runs; where the probe fails, the vm rows hold.
        result, logs = self.run_table(rows, "maybe", "variant", where="false")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(result.stdout.endswith("== every stage passed\n"), result.stdout)
        self.assertEqual((logs / "variant.log").read_text(), "vm vm\n")

    def test_a_failure_ends_the_running_stages_and_starts_no_more(self):
        rows = [
            # Ended, it even exits 0: that is no pass, and what needs it does not start.
            row("slow", 'trap \'touch "$TEST_LOGS/slow.terminated"; exit 0\' TERM; sleep 1000 & echo $! >"$TEST_LOGS/slow.child"; '
                'wait'),
            # timeout puts itself and its command in a process group of their own, as a stage's tools may.
            row("grouped", 'timeout 1000 sh -c \'echo $$ >"$TEST_LOGS/grouped.child"; exec sleep 1000\' & wait'),
            row("fails", 'waitfor "$TEST_LOGS/slow.child"; waitfor "$TEST_LOGS/grouped.child"; echo "the reason"; exit 3'),
            row("after-slow", "true", needs=["slow"]),
            row("after-fails", "true", needs=["fails"]),
        ]
        result, logs = self.run_table(rows)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"== fails +FAILED \(exit code 3\) after \d+ s; the end of build/test-logs/fails.log:\n"
                         r"    the reason\n")
        self.assertTrue((logs / "slow.terminated").exists())
        self.assertTrue((logs / "slow.failed").exists())
        self.assertFalse(running(int((logs / "slow.child").read_text())), "the stage's own child outlived it")
        self.assertFalse(running(int((logs / "grouped.child").read_text())), "a process group of the stage's outlived it")
        self.assertNotIn("== after-", result.stdout)
        self.assertRegex(result.stdout, r"slow +ended after the failure\n")
        self.assertRegex(result.stdout, r"- +- +- +after-slow +not started\n")
        self.assertTrue(result.stdout.endswith("== FAILED: fails\n"), result.stdout)

    def test_a_service_that_ends_before_the_run_has_failed(self):
        ready = 'echo X=1 >"$READY_FILE"; '
        cases = {
            "before it was ready": ('echo "cannot boot"; exit 0', "true"),
            "while other stages ran": (ready + 'touch "$TEST_LOGS/gone"', 'waitfor "$TEST_LOGS/gone"; sleep 1000'),
        }
        for why, (service, other) in cases.items():
            with self.subTest(why):
                result, logs = self.run_table([row("svc", service, kind="service"), row("other", other)])
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertRegex(result.stdout, rf"== svc +FAILED: ended {why} \(exit code 0\)")
                self.assertTrue(result.stdout.endswith("== FAILED: svc\n"), result.stdout)

    def test_an_unknown_stage(self):
        result, logs = self.run_table([row("only", "true")], "only", "nothing")
        self.assertEqual(result.returncode, 64)
        self.assertEqual(result.stderr, 'test.sh: no stage "nothing" (scripts/test.sh --list)\n')
        self.assertFalse((logs / "only.log").exists())


if __name__ == "__main__":
    unittest.main()
