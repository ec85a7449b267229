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
