#!/usr/bin/env python3
"""Prints the folder-level include graph of the non-test code and fails on a cycle.

A folder is a top-level directory, or jobs/<kind>. Test files, fakes (testing/)
and benchmarks are left out: they may include anything they test. So are the
programs' entry points (*_main.cc): nothing includes them, they sit on top.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SKIP = {"build", "testing", "tests", "bench", "fuzz", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "jobs" else parts[0]


def main():
    edges = {}
    for top, dirs, files in os.walk(ROOT):
        rel_top = os.path.relpath(top, ROOT)
        if rel_top.split("/")[0] in SKIP or rel_top.startswith("build"):
            dirs[:] = []
            continue
        for name in files:
            if not name.endswith((".cc", ".h")) or name.endswith(("_test.cc", "_main.cc")):
                continue
            rel = os.path.normpath(os.path.join(rel_top, name))
            src = folder(rel)
            with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
                for target in INCLUDE.findall(f.read()):
                    dst = folder(target)
                    if dst != src and os.path.exists(os.path.join(ROOT, target)):
                        edges.setdefault(src, {}).setdefault(dst, []).append(rel + " -> " + target)
    for src in sorted(edges):
        print(f"{src} -> {', '.join(sorted(edges[src]))}")

    # Depth-first search for a cycle; print one with the includes that close it.
    state = {}
    def visit(node, stack):
        state[node] = "open"
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                cycle = stack[stack.index(nxt):] + [node, nxt] if nxt in stack else [node, nxt]
                return cycle
            if nxt not in state:
                found = visit(nxt, stack + [node])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node, [])
            if cycle:
                print("include cycle: " + " -> ".join(cycle), file=sys.stderr)
                for a, b in zip(cycle, cycle[1:]):
                    for inc in edges[a][b][:3]:
                        print("  " + inc, file=sys.stderr)
                return 1
    print("no include cycle between folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
