"""What every check of the lectra tool shares: the tool and sample folder from the command line, running the
tool, reading its JSON lines, and collecting failures so one run reports all of them."""

import json
import subprocess
import sys

TOOL, DATA = sys.argv[1], sys.argv[2]
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def run(*arguments):
    result = subprocess.run([TOOL, *arguments], capture_output=True, text=True)
    return result.returncode, result.stdout


def json_lines(stdout):
    lines = [line for line in stdout.splitlines() if line]
    return [json.loads(line) for line in lines]


def finish():
    for failure in failures:
        print('FAILED:', failure)
    sys.exit(1 if failures else 0)
