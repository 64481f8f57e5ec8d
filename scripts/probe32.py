#!/usr/bin/env python3
"""Writes a static i386 ELF program of 96 bytes that exits with code 42, through int 0x80.

scripts/root32.sh probe runs it: a kernel without 32-bit support refuses to, so exit code 42 says
that this kernel runs 32-bit programs.
"""
import argparse
import os
import struct

BASE = 0x08048000  # where the program is loaded
HEADER, ENTRY_HEADER = 52, 32  # the ELF header and the one program header
CODE = bytes([0xBB, 42, 0, 0, 0, 0xB8, 1, 0, 0, 0, 0xCD, 0x80])  # mov ebx,42; mov eax,1; int 0x80


def program():
    size = HEADER + ENTRY_HEADER + len(CODE)
    elf = b"\x7fELF" + bytes([1, 1, 1, 0]) + bytes(8)
    elf += struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, BASE + HEADER + ENTRY_HEADER, HEADER, 0, 0, HEADER,
                       ENTRY_HEADER, 1, 0, 0, 0)
    elf += struct.pack("<IIIIIIII", 1, 0, BASE, BASE, size, size, 5, 0x1000)
    return elf + CODE


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out", help="the program's file (written, and made executable)")
    arguments = parser.parse_args()
    with open(arguments.out, "wb") as out:
        out.write(program())
    os.chmod(arguments.out, 0o755)


if __name__ == "__main__":
    main()
