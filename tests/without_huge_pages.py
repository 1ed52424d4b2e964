#!/usr/bin/env python3
"""Runs a command with transparent huge pages off for it and for every
process it starts: the setting is kept across fork and exec.

The program's tests compare peak resident sizes. Under qemu-user the peak is
the emulator's, whose buffer of translated code the kernel backs with a 2 MiB
huge page when it has one free and with small pages when it has not, so that
one run's peak could lie 2 MiB above another's for nothing the program did.
A test run inside the emulator cannot turn them off for the emulator, which
is the host's process: this does, around it.

Usage: without_huge_pages.py COMMAND [ARGUMENTS...]
"""
import ctypes
import os
import sys

PR_SET_THP_DISABLE = 41

libc = ctypes.CDLL(None, use_errno=True)
if libc.prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0:
    sys.exit(f"without_huge_pages.py: prctl: {os.strerror(ctypes.get_errno())}")
os.execvp(sys.argv[1], sys.argv[1:])
