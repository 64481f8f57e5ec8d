"""The translation units scripts/tidy.sh analyses, and their compile commands.

Usage: tidy_units.py ROOT OUT [FILE...]

Reads OUT/{native,i686,x86_64}/compile_commands.json (CMake's, of configure-only trees); writes per
target OUT/db-TARGET/unit-N.cpp, one for each set of the target's sources built with the same
flags, which includes them, with OUT/db-TARGET/compile_commands.json for them, and OUT/units: one line
"TARGET UNIT FILES" per unit. With FILEs (relative to ROOT) only those are taken.
"""
import json
import os
import re
import shlex
import sys

WINDOWS_ONLY = re.compile(r"(.*_win\.cpp|ui/.*\.cpp)$")
PORTABLE = re.compile(r"(app|base|identity|log|platform|settings|tools)/.*\.cpp$")
RESOURCE_INCLUDE = "/usr/lib/llvm-14/lib/clang/14.0.6/include"
UNIT_HEADER = "// Made by scripts/tidy.sh. It includes sources on purpose: they are analysed as one unit.\n"
TARGETS = (("native", None), ("i686", "i686-w64-mingw32"), ("x86_64", "x86_64-w64-mingw32"))

# The static analyser in its shallow mode: it follows fewer calls into callees and ends a
# function's paths sooner. Analysing a unit per file, the default mode took a fifth more processor
# time and found nothing more.
ANALYZER_ARGUMENTS = ["-Xclang", "-analyzer-config", "-Xclang", "mode=shallow"]


def driver_arguments(triple):
    """clang's driver, for a mingw-w64 triple with the mingw-w64 g++'s include search."""
    if not triple:
        return ["clang++"]
    cxx = f"/usr/lib/gcc/{triple}/12-win32/include/c++"
    folders = (cxx, f"{cxx}/{triple}", f"{cxx}/backward", RESOURCE_INCLUDE, f"/usr/{triple}/include")
    # clang's own intrinsics headers stand in for GCC's, which clang cannot read.
    return ["clang++", f"--target={triple}", "-nostdinc"] + [a for d in folders for a in ("-isystem", d)]


def wanted(target, relative):
    if target == "native":
        return bool(PORTABLE.match(relative)) and not WINDOWS_ONLY.match(relative)
    if target == "i686":
        return bool(PORTABLE.match(relative)) and not relative.endswith("_posix.cpp") or bool(WINDOWS_ONLY.match(relative))
    return bool(WINDOWS_ONLY.match(relative)) or relative == "app/WinMain_win.cpp"


# Flags that place the code in the object file and change nothing the source sees.
LAYOUT_ONLY = {"-ffunction-sections", "-fdata-sections"}


def flags_of(command):
    """The compiler's arguments less the compiler, its output, its input and LAYOUT_ONLY."""
    arguments, skip = [], False
    for argument in shlex.split(command)[1:]:
        if skip:
            skip = False
        elif argument in ("-o", "-c"):
            skip = True
        elif argument not in LAYOUT_ONLY:
            arguments.append(argument)
    return tuple(arguments)


def main(root, out, only):
    with open(f"{out}/units", "w") as units:
        for target, triple in TARGETS:
            groups, seen = {}, set()
            with open(f"{out}/{target}/compile_commands.json") as database:
                for entry in json.load(database):
                    relative = os.path.relpath(entry["file"], root)
                    if relative in seen or not wanted(target, relative) or (only and relative not in only):
                        continue
                    seen.add(relative)
                    groups.setdefault((entry["directory"], flags_of(entry["command"])), []).append(entry["file"])
            folder = f"{root}/{out}/db-{target}"
            os.makedirs(folder, exist_ok=True)
            for name in os.listdir(folder):
                if name.startswith("unit-"):
                    os.remove(f"{folder}/{name}")
            entries = []
            for (directory, flags), files in groups.items():
                unit = f"{folder}/unit-{len(entries)}.cpp"
                with open(unit, "w") as source:
                    source.write(UNIT_HEADER + "".join(f'// NOLINTNEXTLINE(bugprone-suspicious-include)\n#include "{f}"\n' for f in files))
                arguments = driver_arguments(triple) + list(flags) + ANALYZER_ARGUMENTS + ["-c", unit]
                entries.append({"directory": directory, "file": unit, "arguments": arguments})
                units.write(f"{target} {unit} {len(files)}\n")
            with open(f"{folder}/compile_commands.json", "w") as database:
                json.dump(entries, database, indent=1)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], set(sys.argv[3:]))
