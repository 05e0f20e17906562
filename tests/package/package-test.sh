#!/usr/bin/env bash
# Makes the Debian package from the build tree the way `make deb` does (CPack,
# no second compilation), unpacks it into a temporary folder and runs the
# unpacked lyravo-tool on the unpacked data; the package must name the
# libraries and the soundfont it needs, say the tool's version, carry what a
# desktop installation needs, and (when the tools are here) pass lintian
# without errors and appstreamcli's validation of its metainfo and menu entry.
#   package-test.sh BUILD_DIR SOURCE_DIR CPACK
set -euo pipefail
build=$1
source=$2
cpack=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/lyravo_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no lyravo_*.deb made: $(ls "$work/out")"
deb=${debs[0]}

# The name is lyravo_<version>_<architecture>.deb, as the control file says.
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "lyravo_${version}_${arch}.deb" ] || fail "$(basename "$deb") is not lyravo_${version}_${arch}.deb"

# Dependencies: the libraries found in the binaries, and what the program
# opens without linking to it.
info=$(dpkg-deb -I "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for dep in libqt6widgets6 libfluidsynth3 librtmidi6 libasound2 libqt6multimedia6 \
           'fluid-soundfont-gm | sf2-soundfont-gm' gstreamer1.0-plugins-base gstreamer1.0-plugins-good; do
  tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *(.*//' | grep -xF "$dep" >/dev/null ||
    fail "Depends does not name $dep: $depends"
done
grep -q '^ Maintainer: .*<.*@.*>' <<<"$info" || fail "no Maintainer with an address"

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in bin/lyravo bin/lyravo-tool share/applications/lyravo.desktop \
         share/icons/hicolor/scalable/apps/lyravo.svg share/mime/packages/lyravo.xml \
         share/metainfo/io.github.lyravo.Lyravo.metainfo.xml \
         share/lyravo/lang/qnpcTaal.uk share/lyravo/lang/qnpcTaal.nl \
         share/doc/lyravo/copyright share/doc/lyravo/changelog.gz \
         share/man/man1/lyravo.1.gz share/man/man1/lyravo-tool.1.gz; do
  [ -e "$root/usr/$f" ] || fail "/usr/$f is not in the package"
done
for f in "$source"/data/songs/*; do
  cmp -s "$f" "$root/usr/share/lyravo/songs/$(basename "$f")" || fail "demo $(basename "$f") missing or different"
done
for b in lyravo lyravo-tool; do
  sections=$(readelf -S "$root/usr/bin/$b")
  ! grep -q '\.symtab' <<<"$sections" || fail "/usr/bin/$b is not stripped"
done

tool=$root/usr/bin/lyravo-tool
songs=$root/usr/share/lyravo/songs
# One version number: the package's is the tool's and the program's.
[ "$("$tool" --version)" = "lyravo-tool $version" ] || fail "lyravo-tool --version says '$("$tool" --version)', the package $version"
[ "$("$root/usr/bin/lyravo" --version)" = "lyravo $version" ] || fail "lyravo --version does not say $version"

# The unpacked tool on the unpacked demo songs.
listing=$(HOME=$work "$tool" songs "$songs") || fail "lyravo-tool songs failed on the unpacked songs"
for f in "$source"/data/songs/*.q@n; do
  title=$(basename "$f" .q@n)
  grep -qF "$title" <<<"$listing" || fail "lyravo-tool songs does not list $title"
done
dump=$(HOME=$work "$tool" dump "$songs/Greensleeves.q@n") || fail "lyravo-tool dump failed on the unpacked Greensleeves"
grep -q 'FM' <<<"$dump" || fail "the dump of Greensleeves shows no melody note"

# The unpacked tool reads the unpacked language files, not those of the tree
# it was built from: a word changed there shows in its output.
sed -i 's/^"Latency = "/"Unpacked latency = "/' "$root/usr/share/lyravo/lang/qnpcTaal.uk"
summary=$(HOME=$work "$tool" interpretation "$songs/Greensleeves.q@n" a --lang en) ||
  fail "lyravo-tool interpretation failed on the unpacked Greensleeves"
grep -qF "Unpacked latency = " <<<"$summary" ||
  fail "lyravo-tool interpretation did not read the unpacked language file: $summary"
messages=$(HOME=$work "$tool" messages --lang en) || fail "lyravo-tool messages failed"
grep -qF "Unpacked latency = " <<<"$messages" ||
  fail "lyravo-tool messages did not read the unpacked language file"

if command -v appstreamcli >/dev/null; then
  # The whole tree: the metainfo, and the desktop entry it launches.
  appstreamcli validate-tree --no-net "$root" || fail "appstreamcli rejects the metainfo or its desktop entry"
fi
if command -v lintian >/dev/null; then
  # Errors fail; warnings and notes are printed for the reader.
  lintian --fail-on error --suppress-tags spelling-error-in-binary "$deb" ||
    fail "lintian finds errors in $(basename "$deb")"
fi
echo "package-test: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) unpacked and checked"
