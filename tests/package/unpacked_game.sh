#!/usr/bin/env bash
# unpacked_game.sh CPACK CPACK_CONFIG WORKDIR
# Builds the Debian package, checks its dependencies and files, unpacks it
# into WORKDIR/root with dpkg-deb -x and runs the game from there headless,
# with no --assets: it must find its assets from where it is installed.
set -euo pipefail
cpack=$1 config=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# gzip instead of the release's xz: the same files, packed in a third of the time.
"$cpack" --config "$config" -B "$work/pkg" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/pkg/pellbrook_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one pellbrook_*.deb in $work/pkg"
deb=${debs[0]}

# The dependencies are the Debian packages of the libraries the game links.
dpkg-deb -I "$deb" >"$work/info.txt"
depends=$(sed -n 's/^ Depends: //p' "$work/info.txt")
[ -n "$depends" ] || fail "no Depends line in dpkg -I"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libbox2d2 libsqlite3-0 \
           libcurl4 libsodium23 libstdc++6 libc6 fonts-noto-cjk; do
    sed 's/, /\n/g' <<<"$depends" | awk '{print $1}' | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
grep -q '^ Section: games$' "$work/info.txt" || fail "section is not games"

root=$work/root
dpkg-deb -x "$deb" "$root"
id=io.github.pellbrook.Pellbrook
for f in usr/games/pellbrook usr/share/pellbrook/assets/data/common usr/share/pellbrook/assets/logo.svg \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/man/man6/pellbrook.6.gz \
         usr/share/doc/pellbrook/copyright usr/share/doc/pellbrook/changelog.gz \
         usr/share/doc/pellbrook/fonts/RacingSansOne-Regular-LICENSE.txt; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
for size in 16 22 24 32 48 64 128 256 512; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no ${size}px icon"
    # PNG header: width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "the ${size}px icon is $dims"
done
# Nothing of the build tree or its stamps in the package.
if find "$root" -name '.*' -o -name '*.stamp' | grep -q .; then fail "build stamps in the package"; fi

# The copyright file (Debian's machine-readable format): the licence of a file
# is that of the last Files stanza whose patterns match it, and every licence
# named there has its own License paragraph with the text.
copyright=$root/usr/share/doc/pellbrook/copyright
licence_of() {
    awk -v path="$1" '
        function glob_re(p) { gsub(/[.+^$(){}|\[\]\\]/, "\\\\&", p); gsub(/\*/, ".*", p); gsub(/\?/, ".", p); return "^" p "$" }
        /^Files:/ { files = 1; matched = 0; sub(/^Files:/, "") }
        files && /^[^ ]/ && !/^Files:/ { files = 0 }
        files { for (i = 1; i <= NF; i++) if (path ~ glob_re($i)) matched = 1 }
        /^License:/ && matched { licence = $2; matched = 0 }
        END { print licence }' "$copyright"
}
while read -r file want; do
    got=$(licence_of "$file")
    [ "$got" = "$want" ] || fail "the copyright file gives /$file the licence '${got:-none}', not $want"
done <<EOF
usr/games/pellbrook Zlib
usr/share/applications/$id.desktop Zlib
usr/share/man/man6/pellbrook.6.gz Zlib
usr/share/pellbrook/assets/logo.svg CC-BY-4.0
usr/share/pellbrook/assets/data/common/units.json CC-BY-4.0
usr/share/pellbrook/assets/data/en/words.txt CC-BY-4.0
usr/share/pellbrook/assets/sound/sfx/bounce.wav CC-BY-4.0
usr/share/icons/hicolor/48x48/apps/$id.png CC-BY-4.0
usr/share/pellbrook/assets/font/RacingSansOne-Regular.ttf OFL-1.1
usr/share/pellbrook/assets/font/BlackHanSans-Regular.ttf OFL-1.1
usr/share/pellbrook/assets/font/nishiki-teki.ttf OFL-1.1
usr/share/pellbrook/assets/font/ZCOOLQingKeHuangYou-Regular.ttf OFL-1.1
usr/share/metainfo/$id.metainfo.xml CC0-1.0
EOF
for licence in Zlib CC-BY-4.0 OFL-1.1; do
    # A stand-alone paragraph: "License: NAME" with no Files line before it,
    # followed by the licence's text.
    lines=$(awk -v name="$licence" '
        /^$/ { files = 0; inside = 0 } /^Files:/ { files = 1 }
        /^License:/ { inside = !files && $2 == name && NF == 2; next }
        inside && /^ / { n++ } END { print n + 0 }' "$copyright")
    [ "$lines" -ge 15 ] || fail "the copyright file lacks the text of $licence ($lines lines)"
done
grep -q 'This notice may not be removed or altered from any source distribution' "$copyright" || fail "no zlib text"
grep -q 'Creative Commons Attribution 4.0 International Public License' "$copyright" || fail "no CC BY 4.0 text"
grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$copyright" || fail "no OFL 1.1 text"
[ ! -e "$root/usr/share/pellbrook/assets/LICENSE" ] || fail "the assets' licence is installed beside them, not only in the copyright file"
grep -q '<project_license>Zlib</project_license>' "$root/usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo's project_license is not Zlib"

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt" >&2; fail "appstreamcli validate"; }

# The manual page documents every option the game's --help lists.
exe=$root/usr/games/pellbrook
"$exe" --help >"$work/help.txt"
zcat "$root/usr/share/man/man6/pellbrook.6.gz" | sed 's/\\-/-/g' >"$work/man.txt"
for opt in $(grep -oE '^  --[a-z-]+' "$work/help.txt"); do
    grep -qE "^\.BI? \"?$opt( |\"|$)" "$work/man.txt" || fail "the manual page does not describe $opt"
done

# The fallback font is the dependency fonts-noto-cjk's file, linked relative
# to the package's root: give the temporary root that file, as installing the
# dependency would.
link=$root/usr/share/pellbrook/assets/font/NotoSansCJK-Bold.ttc
[ -L "$link" ] || fail "the fallback font is not a link"
case $(readlink "$link") in /*) fail "the fallback font's link is absolute";; esac
noto=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
mkdir -p "$root$(dirname "$noto")"
ln -s "$noto" "$root$noto"
[ -f "$link" ] || fail "the fallback font's link does not reach $noto"

# The game from the unpacked root: no --assets, no PELLBROOK_ASSETS, run from
# elsewhere, with its data folder in the temporary root. 110 frames end on
# the title after the intro; the screenshot draws it, so pictures and fonts load.
data=$root/home/player/.local/share/pellbrook
status=0
(cd / && env -u PELLBROOK_ASSETS HOME="$root/home/player" XDG_DATA_HOME="$root/home/player/.local/share" \
    "$exe" --headless --frames 110 --dump-state "$work/dump.json" --screenshot "$work/title.png" \
    >"$work/run.out" 2>"$work/run.err") || status=$?
[ "$status" -eq 0 ] || { cat "$work/run.err" >&2; fail "the unpacked game exited $status"; }
[ ! -s "$work/run.err" ] || { cat "$work/run.err" >&2; fail "the unpacked game complained"; }
grep -q '"scene": *"title"' "$work/dump.json" || fail "the unpacked game did not reach the title"
[ -s "$work/title.png" ] || fail "no screenshot"
[ -f "$data/progress.db" ] || fail "no progress in the default data folder $data"

# The same with --data-dir, as the option says.
(cd / && env -u PELLBROOK_ASSETS "$exe" --headless --frames 5 --data-dir "$root/other-data") ||
    fail "the unpacked game with --data-dir"
[ -f "$root/other-data/progress.db" ] || fail "no progress in --data-dir"
echo "ok: $(basename "$deb"): $depends"
