#!/usr/bin/env python3
"""Writes a run log just over the program's size limit, for the trims of the concurrency suites.

Each line is "old line NNNNNNN " and 60 x's in CR LF, numbered from 0, as the suites read them back:
the lines a trim keeps must be the newest ones, in order. Prints the number of lines written.
"""
import argparse

LIMIT = 10_000_000  # the size past which the program trims its run log


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("log", help="the file to write (replaced)")
    arguments = parser.parse_args()
    size, count = 0, 0
    with open(arguments.log, "wb") as log:
        while size <= LIMIT:
            line = b"old line %07d " % count + b"x" * 60 + b"\r\n"
            log.write(line)
            size += len(line)
            count += 1
    print(count)


if __name__ == "__main__":
    main()
