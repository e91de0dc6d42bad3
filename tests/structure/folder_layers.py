#!/usr/bin/env python3
"""Checks that each folder of src/ includes only folders below it, so the
folders never form a cycle and the job and process code never sees the
toolkit or the window. Usage: folder_layers.py SRC_DIR"""
import os
import re
import sys

# Each folder and the folders it may include, lowest first.
ALLOWED = {
    "text": set(),
    "process": {"text"},
    "jobs": {"process", "text"},
    "address": {"text"},
    "tk": {"text"},
    "x11": set(),
    "input": {"tk", "x11", "text"},
    "desktop": {"text"},
    "window": {"address", "desktop", "input", "jobs", "process", "tk", "x11", "text"},
    "a11y": {"window", "desktop", "tk", "text"},
    "app": {"a11y", "window", "address", "desktop", "input", "jobs", "process", "tk", "x11", "text"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def main(src):
    failures = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in ALLOWED:
            failures.append(f"{folder}/: a folder with no place in the layering")
            continue
        for name in sorted(os.listdir(path)):
            with open(os.path.join(path, name), encoding="utf-8", errors="replace") as file:
                for number, line in enumerate(file, 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1) != folder and match.group(1) not in ALLOWED[folder]:
                        failures.append(f"{folder}/{name}:{number}: includes {match.group(1)}/")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
