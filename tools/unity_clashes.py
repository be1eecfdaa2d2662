#!/usr/bin/env python3
"""Lists file-local names that would meet in a unity batch.

The libraries (one per source folder) and the test programs are compiled in unity batches: the
.cpp files of a batch are included one after the other into one translation unit. A name that is
local to its file (anonymous namespace, `static`, a namespace-scope const/constexpr, a type or
alias defined in the .cpp) then reaches the files after it. Two such names in one batch either
fail to compile or, worse, compile: two functions of the same name but different parameters
become overloads and a call may pick the other file's function. This script lists, per folder,
every file-local name defined in more than one .cpp of that folder, whichever batch the files
land in, and the .cpp files that leak a `#define` or a file-scope `using namespace` into the
files after them.

Usage: tools/unity_clashes.py [--leaks] [FOLDER ...]
  FOLDER   source folders to check (default: every library folder of the project);
           a folder's .cpp files are checked together, not those of its sub-folders,
           except engine/platform/os, whose backends' folders belong to its library.
  --leaks  also list .cpp files with #define or file-scope `using namespace` lines.

The parser is textual (comments and literals stripped, braces tracked); it knows nothing of the
preprocessor's conditions, so a name defined twice under #if/#else branches is reported too.
Exit status 1 when a clash is found.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

LIBRARY_FOLDERS = [
    "engine/platform/os", "engine/platform", "engine/display", "engine/sound", "engine/resource",
    "engine/objects", "engine/draw", "engine/start", "engine/image", "client/shell", "client/net",
    "client/script", "client/tables", "client/menu", "client/menu/V38", "client/world",
    "client/pregame", "client/pregame/components", "client/itemtext", "client/forms",
    "client/windows/trade", "client/windows/character", "client/assistant", "client/startup", "companion/rt",
    "quickstart", "launcher",
]
OS_SUBFOLDERS = ["headless", "posix", "sdl2"]

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_assert",
    "noexcept", "operator", "const", "constexpr", "static", "inline", "template", "typename",
    "struct", "class", "union", "enum", "using", "namespace", "typedef", "extern", "unsigned",
    "signed", "int", "char", "bool", "void", "long", "short", "float", "double", "auto",
    "thread_local", "constinit", "consteval", "volatile", "alignas", "explicit", "requires",
}


def strip(text):
    """Removes comments and the contents of string and character literals; keeps line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i)
            j = n if j < 0 else j + len(end)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is not a literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    break
                j += 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def skip_angles(tokens, k):
    """tokens[k] is '<': index after the matching '>' (template argument lists)."""
    depth = 0
    while k < len(tokens):
        t = tokens[k]
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return k + 1
        elif t == ">>":
            depth -= 2
            if depth <= 0:
                return k + 1
        elif t in (";", "{"):
            return k
        k += 1
    return k


def names_of_statement(tokens, local_scope, every=False, opens_body=False):
    """(kind, name) pairs a file-scope statement defines with internal linkage."""
    if not tokens:
        return []
    toks = list(tokens)
    # Leading template<...> and attributes.
    while toks and toks[0] == "template":
        if len(toks) > 1 and toks[1] == "<":
            k = skip_angles(toks, 1)
            toks = toks[k:]
        else:
            toks = toks[1:]
    while toks and toks[0] == "[[":
        k = toks.index("]]") + 1 if "]]" in toks else len(toks)
        toks = toks[k:]
    if not toks:
        return []
    words = set(t for t in toks if re.match(r"[A-Za-z_]\w*$", t))
    if toks[0] in ("using", "typedef") or toks[0] == "namespace":
        if toks[0] == "using" and len(toks) > 2 and toks[1] != "namespace" and toks[2] == "=":
            return [("alias", toks[1])]
        if toks[0] == "typedef" and len(toks) > 1:
            idents = [t for t in toks if re.match(r"[A-Za-z_]\w*$", t)]
            return [("alias", idents[-1])] if idents else []
        return []
    head = [t for t in toks if t not in ("static", "inline", "constexpr", "const", "extern",
                                           "thread_local", "constinit", "consteval", "mutable")]
    if head and head[0] in ("struct", "class", "union", "enum"):
        k = 1
        if k < len(head) and head[k] in ("class", "struct"):
            k += 1
        while k < len(head) and head[k] in ("[[", "alignas"):
            k += 1
        # struct X { ... } or struct X : Base { ... }; a forward declaration (struct X;) is no
        # definition; `struct X x = ...` declares a variable (rare, ignored).
        if k < len(head) and re.match(r"[A-Za-z_]\w*$", head[k]):
            name = head[k]
            rest = head[k + 1:]
            if rest and rest[0] not in (":", "{", "final") and not (rest[0] == "<"):
                return []
            if not rest and not opens_body:
                return []  # A declaration only.
            return [("type", name)]
        return []
    # Function or variable: the declarator's name is the identifier before the first '(' (a
    # function) or before '=', '{' or '[' (a variable), outside template argument lists.
    k = 0
    prev = None
    prev_qualified = False
    while k < len(toks):
        t = toks[k]
        if t == "<" and prev is not None and re.match(r"[A-Za-z_]\w*$", prev):
            k = skip_angles(toks, k)
            continue
        if t in ("(", "=", "{", "[", ";"):
            break
        if t == "operator":
            return []
        if t == "::":
            prev_qualified = True
        elif re.match(r"[A-Za-z_]\w*$", t):
            if prev != "::":
                prev_qualified = False
        prev = t
        k += 1
    if prev is None or not re.match(r"[A-Za-z_]\w*$", prev) or prev in KEYWORDS:
        return []
    if prev_qualified:
        return []  # A member or a name of another namespace being defined.
    is_function = k < len(toks) and toks[k] == "("
    if is_function:
        # `int x(5);` is rare at file scope; a '(' declares a function.
        if local_scope or "static" in words or every:
            return [("function", prev)]
        return []
    if "extern" in words and not every:
        return []
    if every or local_scope or "static" in words or (("const" in words or "constexpr" in words) and "inline" not in words):
        names = [("variable", prev)]
        # Further declarators of the same line: `constexpr int kA = 1, kB = 2;`.
        depth = 0
        for j in range(k, len(toks) - 1):
            t = toks[j]
            if t in ("(", "[", "{", "<"):
                depth += 1
            elif t in (")", "]", "}", ">"):
                depth -= 1
            elif t == "," and depth == 0 and re.match(r"[A-Za-z_]\w*$", toks[j + 1]):
                names.append(("variable", toks[j + 1]))
        return names
    return []


TOKEN = re.compile(r"[A-Za-z_]\w*|::|\[\[|\]\]|>>|\S")


def scan(path, every=False):
    """File-local definitions of one .cpp: [(kind, name, line)], and its leaks."""
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    text = strip(raw)
    defs = []
    leaks = []
    # Preprocessor lines: #define leaks, the rest (includes, conditions) is dropped.
    lines = text.split("\n")
    cleaned = []
    cont = False
    for lineno, line in enumerate(lines, 1):
        s = line.strip()
        if cont or s.startswith("#"):
            m = re.match(r"#\s*define\s+(\w+)", s)
            if m and not cont:
                leaks.append(("#define", m.group(1), lineno))
            m = re.match(r"#\s*undef\s+(\w+)", s)
            if m and not cont:
                leaks = [l for l in leaks if not (l[0] == "#define" and l[1] == m.group(1))]
            cont = s.endswith("\\")
            cleaned.append("")
        else:
            cleaned.append(line)
    # Tokens with their line numbers.
    toks = []
    for lineno, line in enumerate(cleaned, 1):
        for m in TOKEN.finditer(line):
            toks.append((m.group(0), lineno))
    # Scope stack: entries are "ns" (named namespace or extern "C"), "anon", or "other".
    stack = []
    stmt = []
    stmt_line = 0
    i = 0
    while i < len(toks):
        t, line = toks[i]
        at_file_scope = all(s in ("ns", "anon") for s in stack)
        if not at_file_scope:
            if t == "{":
                stack.append("other")
            elif t == "}":
                stack.pop()
                if all(s in ("ns", "anon") for s in stack):
                    # A definition ended; a following ';' (struct X {...};) closes nothing more.
                    stmt = []
            i += 1
            continue
        if t == "{":
            words = [w for w, _ in stmt]
            if words and words[0] == "namespace":
                named = len(words) > 1
                stack.append("ns" if named else "anon")
            elif words[:2] == ["extern", '"'] or (words and words[0] == "extern" and '""' in "".join(words)):
                stack.append("ns")
            else:
                local = "anon" in stack
                for kind, name in names_of_statement(words, local, every, opens_body=True):
                    defs.append((kind, name, stmt_line))
                # An unnamed enum's enumerators are names of the enclosing scope.
                if words[:1] == ["enum"] and (len(words) == 1 or words[1] == ":") and (local or every or True):
                    j = i + 1
                    expect = True
                    depth = 0
                    while j < len(toks) and not (toks[j][0] == "}" and depth == 0):
                        tj = toks[j][0]
                        if tj in ("(", "{", "["):
                            depth += 1
                        elif tj in (")", "}", "]"):
                            depth -= 1
                        elif depth == 0 and tj == ",":
                            expect = True
                        elif expect and depth == 0 and re.match(r"[A-Za-z_]\w*$", tj):
                            defs.append(("enumerator", tj, toks[j][1]))
                            expect = False
                        j += 1
                stack.append("other")
            stmt = []
        elif t == "}":
            if stack:
                stack.pop()
            stmt = []
        elif t == ";":
            words = [w for w, _ in stmt]
            if words[:2] == ["using", "namespace"]:
                leaks.append(("using namespace", "".join(words[2:]), stmt_line))
            else:
                local = "anon" in stack
                for kind, name in names_of_statement(words, local, every):
                    # A function declared first and defined later is one name, one file.
                    defs.append((kind, name, stmt_line))
            stmt = []
        else:
            if not stmt:
                stmt_line = line
            stmt.append((t, line))
        i += 1
    return defs, leaks


def folder_files(folder):
    d = os.path.join(ROOT, folder)
    files = [os.path.join(d, f) for f in sorted(os.listdir(d)) if f.endswith(".cpp") and not f.endswith("_main.cpp")]
    if folder == "engine/platform/os":
        for sub in OS_SUBFOLDERS:
            s = os.path.join(d, sub)
            if os.path.isdir(s):
                files += [os.path.join(s, f) for f in sorted(os.listdir(s)) if f.endswith(".cpp")]
    return files


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__.strip())
        return 0
    show_leaks = "--leaks" in argv
    folders = [a.rstrip("/") for a in argv if not a.startswith("-")]
    if not folders:
        folders = [f for f in LIBRARY_FOLDERS if os.path.isdir(os.path.join(ROOT, f))]
    found = False
    for folder in folders:
        if not os.path.isdir(os.path.join(ROOT, folder)):
            print(f"unity_clashes: no folder {folder}", file=sys.stderr)
            return 2
        by_name = {}
        for path in folder_files(folder):
            rel = os.path.relpath(path, ROOT)
            defs, leaks = scan(path)
            seen = set()
            for kind, name, line in defs:
                if name in seen:
                    continue
                seen.add(name)
                by_name.setdefault(name, []).append((rel, line, kind))
            if show_leaks:
                for kind, name, line in leaks:
                    print(f"{rel}:{line}: {kind} {name} reaches the files after it")
        # A file-local name that a header of the folder declares at namespace scope too: in a
        # batch with a file including that header, the two meet.
        for h in sorted(os.listdir(os.path.join(ROOT, folder))):
            if not h.endswith(".h"):
                continue
            hdefs, _ = scan(os.path.join(ROOT, folder, h), every=True)
            for kind, name, line in hdefs:
                places = by_name.get(name)
                if places:
                    found = True
                    where = ", ".join(f"{r}:{l}" for r, l, _ in places)
                    print(f"{folder}: {kind} {name} of {folder}/{h}:{line} is file-local in {where}")
        for name in sorted(by_name):
            places = by_name[name]
            if len(places) > 1:
                found = True
                where = ", ".join(f"{r}:{l}" for r, l, _ in places)
                print(f"{folder}: {places[0][2]} {name}: {where}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
