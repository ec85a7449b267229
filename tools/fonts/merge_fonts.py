#!/usr/bin/env python3
"""Builds the game's four language fonts from the installed @fontsource packages.

Each package splits its font into unicode-range files; the game draws a text
with one font file, so the ranges are merged back into one TrueType font per
language and written under the name the game asks for, with the licence.

    merge_fonts.py <node_modules dir> <font output dir>
"""
import json
import os
import sys

from fontTools.merge import Merger

# Resource name (font/<name>.ttf) -> (package, file prefix, font family shipped)
FONTS = {
    "RacingSansOne-Regular": ("racing-sans-one", "racing-sans-one", "Racing Sans One"),
    "BlackHanSans-Regular": ("black-han-sans", "black-han-sans", "Black Han Sans"),
    # Nishiki-teki is in no package registry; Yusei Magic, a free handwritten
    # Japanese display face covering kana and the common kanji, stands in.
    "nishiki-teki": ("yusei-magic", "yusei-magic", "Yusei Magic"),
    "ZCOOLQingKeHuangYou-Regular": ("zcool-qingke-huangyou", "zcool-qingke-huangyou", "ZCOOL QingKe HuangYou"),
}


def range_files(package_dir, prefix):
    """The package's regular-weight files, one per unicode range it lists."""
    with open(os.path.join(package_dir, "unicode.json"), encoding="utf-8") as f:
        ranges = json.load(f)
    files = []
    for key in ranges:
        path = os.path.join(package_dir, "files", f"{prefix}-{key.strip('[]')}-400-normal.woff")
        if not os.path.isfile(path):
            sys.exit(f"merge_fonts: {path} is missing (package {os.path.basename(package_dir)})")
        files.append(path)
    return files


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    modules, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for name, (package, prefix, family) in FONTS.items():
        package_dir = os.path.join(modules, "@fontsource", package)
        font = Merger().merge(range_files(package_dir, prefix))
        font.flavor = None  # plain TrueType
        font.save(os.path.join(out_dir, name + ".ttf"))
        with open(os.path.join(package_dir, "LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        with open(os.path.join(package_dir, "package.json"), encoding="utf-8") as f:
            version = json.load(f)["version"]
        with open(os.path.join(out_dir, name + "-LICENSE.txt"), "w", encoding="utf-8") as f:
            f.write(f"font/{name}.ttf is {family}, from the npm package @fontsource/{package} {version},\n"
                    f"its unicode-range files merged into one font. Its licence follows.\n\n")
            f.write(licence)


if __name__ == "__main__":
    main()
