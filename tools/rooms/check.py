#!/usr/bin/env python3
"""Checks that includes between the rooms of src/ run one way only.

Every file under src/ belongs to a room: the engine layer's folders
(platform/base, platform/core, platform/render/fx, ...) and the game's folders
(state, ui, battle, ...). A room may include only itself and the rooms listed
for it in ROOMS. Prints each include that runs the other way and exits 1.

  check.py SRC_DIR          check the tree
  check.py --self-test SRC  check the tree, then plant an upward include in a
                            copy of one file and expect exactly that one fault
"""
import os
import re
import sys

PLATFORM = ["platform/base", "platform/io", "platform/core", "platform/ui", "platform/render",
            "platform/render/fx", "platform/audio", "platform/services", "platform/automation"]
# Game code sits above the whole engine layer, its front door included (the
# run's options); nothing in the engine layer includes the game.
ENGINE = PLATFORM + ["platform/app"]

# room -> the rooms it may include (besides itself).
ROOMS = {
    "platform/base": [],
    "platform/io": ["platform/base"],
    "platform/core": ["platform/base"],
    "platform/ui": ["platform/base", "platform/core"],
    "platform/render": ["platform/base", "platform/io", "platform/core", "platform/ui"],
    "platform/render/fx": ["platform/base", "platform/io", "platform/core", "platform/ui", "platform/render"],
    "platform/audio": ["platform/base", "platform/io", "platform/core"],
    "platform/services": ["platform/base", "platform/io", "platform/core", "platform/ui"],
    "platform/automation": [r for r in PLATFORM if r != "platform/automation"],
    "platform/app": PLATFORM,
    # The scene values: named tuning numbers every game room reads.
    "values": ["platform/base"],
    "state": ENGINE,
    "ui": ENGINE + ["state", "values"],
    "battle": ENGINE + ["state", "ui", "values"],
    "screens": ENGINE + ["state", "ui", "values", "battle"],
    "campaign": ENGINE + ["state", "ui", "values", "battle", "screens"],
    "scenes": ENGINE + ["state", "ui", "values", "battle", "screens", "campaign"],
    "bot": ENGINE + ["state", "ui", "values", "battle", "screens", "campaign", "scenes"],
    "app": ENGINE + ["state", "ui", "values", "battle", "screens", "campaign", "scenes", "bot"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(path):
    """The room of a path relative to src/ ("platform/render/fx/particles.h" ->
    "platform/render/fx"), or None for a path outside every room."""
    folder = os.path.dirname(path)
    if re.fullmatch(r"scenes/[a-z_]+_values\.h", path):
        return "values"
    while folder:  # a sub-folder belongs to the nearest room above it (battle/unit -> battle)
        if folder in ROOMS:
            return folder
        folder = os.path.dirname(folder)
    return None


def faults(files):
    """files: {path relative to src/: text}. Returns the upward includes."""
    found = []
    for path, text in sorted(files.items()):
        room = room_of(path)
        if room is None:
            found.append(f"{path}: not in any room (add its folder to tools/rooms/check.py)")
            continue
        for target in INCLUDE.findall(text):
            if target not in files:
                continue  # a third-party header, or one next to the file
            other = room_of(target)
            if other != room and other not in ROOMS[room]:
                found.append(f"{path}: includes {target} ({room} may not use {other})")
    return found


def read_tree(src):
    files = {}
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                full = os.path.join(root, name)
                with open(full, encoding="utf-8") as f:
                    files[os.path.relpath(full, src).replace(os.sep, "/")] = f.read()
    return files


def main(argv):
    self_test = "--self-test" in argv
    args = [a for a in argv if a != "--self-test"]
    if len(args) != 1:
        print(__doc__)
        return 2
    files = read_tree(args[0])
    found = faults(files)
    for f in found:
        print(f)
    if found:
        print(f"{len(found)} fault(s): an include against the rooms' direction, or a file in no room")
        return 1
    if self_test:
        # The engine's base room reaching up into the app room.
        planted = dict(files)
        planted["platform/base/log.cpp"] += '\n#include "platform/app/app.h"\n'
        got = faults(planted)
        want = ["platform/base/log.cpp: includes platform/app/app.h (platform/base may not use platform/app)"]
        if got != want:
            print("self-test: a planted upward include was not reported as the one fault:", got)
            return 1
        print("self-test: the planted upward include is reported")
    print(f"rooms: {len(files)} files, every include runs one way")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
