#!/usr/bin/env python3
"""The libraries of src/ form layers; each may use only the layers below it.

Fails when a source file includes a header of a library its own library may not use, or when a
library's CMakeLists.txt links a library it may not use. The compiler refuses most of these too
(each library exposes only its own headers), but only for what is linked: this check also keeps
the link lines themselves from reaching upwards.

    layering_check.py SRC_DIR
"""
import pathlib
import re
import sys

# Each library and the libraries it may use directly or through those below it.
MAY_USE = {
    "model": set(),
    "host": set(),
    "ui_common": {"host"},
    "guidance": {"host", "model"},
    "session": {"host", "model", "guidance"},
    "presence": {"host"},
    "busy": {"host"},
    "main_window": {"session", "guidance", "ui_common", "host", "model"},
    "settings_window": {"session", "guidance", "ui_common", "host", "model"},
    "stats_window": {"session", "ui_common", "host", "model"},
    "info_window": {"session", "ui_common", "host", "model"},
    "app": None,  # the composition root uses everything
}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([a-z_]+)/[^"]+"', re.MULTILINE)
LINK = re.compile(r"target_link_libraries\(\s*quorvel_(\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)?([^)]*)\)",
                  re.DOTALL)


def library_of(target):
    # quorvel_host_widgets lives in host/.
    return "host" if target == "host_widgets" else target


def check(src):
    faults = []
    folders = sorted(p.name for p in src.iterdir() if (p / "CMakeLists.txt").exists())
    unknown = [f for f in folders if f not in MAY_USE]
    for folder in unknown:
        faults.append(f"{folder}/: a library with no place in the layers; add it to MAY_USE")
    for folder in folders:
        allowed = MAY_USE.get(folder)
        if allowed is None:
            continue
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                used = match.group(1)
                if used != folder and used in MAY_USE and used not in allowed:
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"{path.relative_to(src)}:{line}: {folder} may not include "
                                  f"{used}/ (it may use: {', '.join(sorted(allowed)) or 'nothing'})")
        cmake = (src / folder / "CMakeLists.txt").read_text(encoding="utf-8")
        for match in LINK.finditer(cmake):
            if library_of(match.group(1)) != folder:
                continue
            for linked in re.findall(r"\bquorvel_(\w+)", match.group(2)):
                used = library_of(linked)
                if used != folder and used not in allowed:
                    faults.append(f"{folder}/CMakeLists.txt: quorvel_{match.group(1)} may not link "
                                  f"quorvel_{linked}")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    faults = check(pathlib.Path(sys.argv[1]))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s)")
        return 1
    print("layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
