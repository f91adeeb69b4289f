"""The drivers of the desktop and end-to-end tests: programs that start real copies
of the game on virtual screens, in network namespaces or under Wayland, and play them
from outside as a player does.

Each test is a module of this package, run from the folder above it:
  cd tests && python3 -m drivers.netplay PROGRAM handover
(CTest runs them with PYTHONPATH set to that folder: tests/e2e/Extra.cmake,
tests/app/Extra.cmake.)
"""

import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree
