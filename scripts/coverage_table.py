#!/usr/bin/env python3
"""Prints gcovr's JSON summary as one table row per folder, then the total, and checks the goals.

Usage: coverage_table.py TITLE SUMMARY.json MIN_LINES MIN_BRANCHES
A MIN of 0 sets no goal. Exit code 1 when the total misses a goal.
"""
import collections
import json
import os
import sys


def percent(covered, total):
    return 100.0 * covered / total if total else 100.0


def row(name, lines, branches):
    return (f"  {name:<22} {lines[0]:>5} / {lines[1]:<5} {percent(*lines):6.1f} %"
            f"   {branches[0]:>5} / {branches[1]:<5} {percent(*branches):6.1f} %")


def main():
    title, summary_path, min_lines, min_branches = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    with open(summary_path, encoding="utf-8") as summary_file:
        summary = json.load(summary_file)
    folders = collections.defaultdict(lambda: [0, 0, 0, 0])
    for entry in summary["files"]:
        counts = folders[os.path.dirname(entry["filename"]) + "/"]
        for index, key in enumerate(("line_covered", "line_total", "branch_covered", "branch_total")):
            counts[index] += entry[key]
    print(f"{title}\n  {'folder':<22} {'lines':^22}   {'branches':^22}")
    for folder in sorted(folders):
        counts = folders[folder]
        print(row(folder, counts[0:2], counts[2:4]))
    lines = (sum(c[0] for c in folders.values()), sum(c[1] for c in folders.values()))
    branches = (sum(c[2] for c in folders.values()), sum(c[3] for c in folders.values()))
    print(row("total", lines, branches))
    missed = []
    if percent(*lines) < min_lines:
        missed.append(f"lines {percent(*lines):.1f} % < {min_lines:g} %")
    if min_branches and percent(*branches) < min_branches:
        missed.append(f"branches {percent(*branches):.1f} % < {min_branches:g} %")
    if min_lines or min_branches:
        goal = f"lines >= {min_lines:g} %" + (f", branches >= {min_branches:g} %" if min_branches else "")
        print(f"  goal {goal}: " + ("missed: " + "; ".join(missed) if missed else "met"))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
