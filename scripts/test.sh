#!/usr/bin/env bash
# Builds every preset and passes every test, in stages that run side by side as soon as what they
# need is done. With no argument it runs every stage, as CI does; with STAGEs, those and the stages
# they need. Each stage's output goes to build/test-logs/STAGE.log (a failed stage's tail is shown);
# each stage's start, wall time, processor time and verdict, and its slowest CTest entries, are
# printed at the end. The stages are the rows of scripts/stages.toml; scripts/runner.py runs them.
#
# Usage: scripts/test.sh [STAGE...]      scripts/test.sh --list   prints the table of stages
# WIN32_SUITES_IN=vm runs the 32-bit suites in the emulated VM even where the kernel runs them.
# Exit status: 0 when every stage passed (or was left out), 1 when one failed, 64 for an unknown stage.
# Debian's own Python 3 (3.11, with tomllib), whatever python3 comes first on the PATH.
exec /usr/bin/python3 "$(dirname "$0")/runner.py" "$@"
