#!/usr/bin/env python3
"""Lists raw file opens in the programs' sources (client, engine, launcher, quickstart).

Every outside file is read through os::OpenRegular (or the readers built on it) and written
through os::WriteFileReplacing, both in engine/platform/os/posix/shared_file.cpp. A raw
fopen/ifstream/ofstream/open anywhere else is a reader or writer of its own that can block on a
FIFO, follow a planted link or leave a half-written file. The few places that must stay raw are
listed below with the reason; anything else found makes the check fail.
"""
import os
import re
import sys

ROOTS = ("client", "engine", "launcher", "quickstart")

# path -> why raw opens are allowed there
ALLOWED = {
    "engine/platform/os/posix/shared_file.cpp": "the one reader and the one writer themselves",
    "engine/platform/os/posix/crash.cpp": "the crash reporter reads the report it was handed",
    "engine/platform/os/posix/process.cpp": "reads the system's /proc entries, not outside files",
    "engine/platform/os/posix/protect.cpp": "makes the user key by an exclusive create and a link",
    "client/shell/crash_report.cpp": "written from the crash handler, where only system calls are safe",
}

RAW = re.compile(r"(\bfopen\s*\(|\bfreopen\s*\(|std::ifstream\b|std::ofstream\b|std::fstream\b|::open\s*\(|"
                 r"(?<![\w.>:])open\s*\(\s*[\w.]+(?:\.c_str\(\))?\s*,\s*O_)")


def scan(root):
    found = []
    for top in ROOTS:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h", ".cc")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel in ALLOWED:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = line.split("//", 1)[0]
                        if RAW.search(code):
                            found.append(f"{rel}:{number}: {line.strip()}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = scan(root)
    for f in found:
        print(f)
    if found:
        print(f"{len(found)} raw file open(s): route them through os::OpenRegular / os::ReadWholeFile "
              "(reading) or os::WriteFileReplacing (writing) in engine/platform/os/shared_file.h",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
