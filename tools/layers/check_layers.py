#!/usr/bin/env python3
"""Lists the includes that point up a layer.

The engine never includes a client header, and inside the client each folder includes nothing of
the folders above it: where a lower folder must reach an upper one (a hot key, a menu opener, a
shop service, a boot step, a per-frame step), the upper folder registers a hook or a row and the
program's start-up installs them (the rows of client/shell/upper_hooks.h for the folders above
the world, those of client/tables/game_hooks.h for the bottom folders' calls of the shell, the
net and the world). LAYERS below is the one table of the order, bottom to top;
folders on one line are one layer and may include each other. The menu's kit (client/menu/kit:
the window driver, the drawing kit and the framed menus) sits with the world, whose HUD windows
stand on it, below the menu's own windows. START_UP names the files that wire
every folder together and so may include anything.

Usage: tools/layers/check_layers.py [--circles] [--all] [ROOT]
  ROOT       the source tree (default: the tree this script is in).
  --circles  also print the largest include circle: the largest strongly connected component
             of the include graph of the code (tests, tools and benchmarks left out), a header
             and its .cpp counted as one unit, and the number of files in it.
  --all      also list the up-pointing includes that KNOWN_FILE still lists.
Prints one line per include that points up ("file:line: includes X (layer a below b)") and
exits with 1 when one is not listed in KNOWN_FILE (tools/layers/known_up_includes.txt, the
includes not yet turned into hooks, "file -> included file" a line; empty now), or when a line
there no longer matches an include (remove it: the list only shrinks).
"""
import os
import re
import sys

# Bottom to top. A path belongs to the layer of its longest matching folder (client/menu/kit is
# in the world's layer, the rest of client/menu above it).
LAYERS = [
    ["engine"],
    ["client/tables", "client/itemtext", "client/script"],
    ["client/net", "client/shell", "client/world", "client/menu/kit"],
    ["client/menu"],
    ["client/pregame"],
    ["client/windows", "client/forms"],
    ["client/assistant"],
    ["client/startup"],
]

# The program's start-up: the table of every message handler's row. The rows of the other hooks
# are filled in client/startup/, the top layer.
START_UP = {
    "client/net/handler_table.cpp",
}
KNOWN_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "known_up_includes.txt")

# The code whose includes are read; tests, tools and benchmarks are left out.
CODE_FOLDERS = ["engine", "client", "companion", "launcher", "quickstart"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best, best_len = None, -1
    for index, folders in enumerate(LAYERS):
        for folder in folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_len:
                best, best_len = index, len(folder)
    return best


def layer_name(index):
    return "/".join(f.split("/")[-1] for f in LAYERS[index])


def code_files(root):
    for top in CODE_FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_of(root, path):
    """(line, included path relative to root) for each quoted include that names a file."""
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            for candidate in (name, os.path.join(os.path.dirname(path), name)):
                candidate = os.path.normpath(candidate).replace(os.sep, "/")
                if os.path.isfile(os.path.join(root, candidate)):
                    found.append((number, candidate))
                    break
    return found


def largest_circle(graph):
    """The largest strongly connected component of graph (unit -> set of units), iteratively."""
    index, low, on_stack, stack, best = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > len(best):
                    best = component
    return sorted(best)


def read_known():
    known = set()
    if os.path.isfile(KNOWN_FILE):
        with open(KNOWN_FILE, encoding="utf-8") as text:
            for line in text:
                line = line.split("#", 1)[0].strip()
                if line:
                    source, _, target = line.partition("->")
                    known.add((source.strip(), target.strip()))
    return known


def main(argv):
    if "--help" in argv or "-h" in argv:
        print(__doc__.strip())
        return 0
    circles = "--circles" in argv
    show_all = "--all" in argv
    rest = [a for a in argv if a not in ("--circles", "--all")]
    root = os.path.abspath(rest[0]) if rest else os.path.normpath(
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    known = read_known()
    seen = set()
    files = list(code_files(root))
    up = new = 0
    graph = {}
    units = {}
    for path in files:
        unit = os.path.splitext(path)[0]
        units.setdefault(unit, set()).add(path)
        edges = graph.setdefault(unit, set())
        mine = layer_of(path)
        for number, target in includes_of(root, path):
            target_unit = os.path.splitext(target)[0]
            if target_unit != unit:
                edges.add(target_unit)
            theirs = layer_of(target)
            if mine is None or theirs is None or theirs <= mine or path in START_UP:
                continue
            up += 1
            listed = (path, target) in known
            seen.add((path, target))
            if not listed:
                new += 1
            if show_all or not listed:
                mark = " (known)" if listed else ""
                print(f"{path}:{number}: includes {target} ({layer_name(mine)} below {layer_name(theirs)}){mark}")
    stale = sorted(known - seen)
    for source, target in stale:
        print(f"{os.path.relpath(KNOWN_FILE, root)}: {source} -> {target} no longer points up: remove the line")
    if circles:
        circle = largest_circle(graph)
        count = sum(len(units.get(u, ())) for u in circle)
        print(f"largest include circle: {count} files ({len(circle)} header/source units)")
        for unit in circle:
            print(f"  {unit}")
    print(f"{up} includes point up a layer ({up - new} of them known, {new} new); {len(stale)} stale known lines",
          file=sys.stderr)
    return 1 if new or stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
