#!/usr/bin/env python3
"""Checks that each folder of src/ includes only the folders its library
links (directly or through them), as the build's link lines say, and that
those links form no cycle: the job and process code never sees the toolkit
or the window. Usage: folder_layers.py SRC_DIR FOLDER_GRAPH

FOLDER_GRAPH holds one line per folder, "folder: linked folders", written by
tests/CMakeLists.txt from the folder libraries' link lines."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def read_graph(path):
    links = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            if line.strip():
                folder, _, linked = line.partition(":")
                links[folder.strip()] = linked.split()
    return links


def reachable(links):
    """Each folder's allowed folders (all it links, directly or not), and the
    cycles found on the way."""
    allowed, cycles = {}, []

    def visit(folder, path):
        if folder in allowed:
            return allowed[folder]
        if folder in path:
            cycles.append(" -> ".join(path[path.index(folder):] + [folder]))
            return set()
        below = set()
        for linked in links.get(folder, []):
            below |= {linked} | visit(linked, path + [folder])
        allowed[folder] = below
        return below

    for folder in links:
        visit(folder, [])
    return allowed, cycles


def main(src, graph):
    links = read_graph(graph)
    allowed, cycles = reachable(links)
    failures = [f"the folder libraries link in a cycle: {cycle}" for cycle in cycles]
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in links:
            failures.append(f"{folder}/: a folder with no library in the build")
            continue
        for name in sorted(os.listdir(path)):
            with open(os.path.join(path, name), encoding="utf-8", errors="replace") as file:
                for number, line in enumerate(file, 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1) != folder and match.group(1) not in allowed[folder]:
                        failures.append(f"{folder}/{name}:{number}: includes {match.group(1)}/,"
                                        f" which brelquin_{folder} does not link")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
