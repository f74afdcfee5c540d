#!/usr/bin/env python3
# stamp.py: copies standard input to standard output, each line prefixed
# with CLOCK_MONOTONIC in milliseconds.
import sys
import time

for line in sys.stdin:
    sys.stdout.write("%.3f %s" % (time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0, line))
    sys.stdout.flush()
