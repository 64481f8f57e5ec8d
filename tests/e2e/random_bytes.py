#!/usr/bin/env python3
"""Writes COUNT pseudo-random bytes to standard output, the same ones for the same SEED.

The hostile-input suite's binary settings files: a seed per file keeps each run's files alike.
"""
import argparse
import random
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("seed", type=int, help="the generator's seed")
    parser.add_argument("count", type=int, help="how many bytes")
    arguments = parser.parse_args()
    random.seed(arguments.seed)
    sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(arguments.count)))


if __name__ == "__main__":
    main()
