#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR the way `make install` does,
# checks that every file a desktop installation needs is there, lets the
# desktop's own tools judge the menu entry and the file types, and starts the
# installed program (offscreen), which must list the demo songs it ships.
#   install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/usr/local
root=$stage$prefix
fail() { echo "install-test: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/lyravo bin/lyravo-tool \
         share/lyravo/lang/qnpcTaal.nl share/lyravo/lang/qnpcTaal.uk \
         share/applications/lyravo.desktop \
         share/icons/hicolor/scalable/apps/lyravo.svg \
         share/mime/packages/lyravo.xml; do
  [ -e "$root/$f" ] || fail "$f was not installed"
done
[ -x "$root/bin/lyravo" ] || fail "bin/lyravo is not executable"
for f in "$source"/data/songs/*.q@n "$source"/data/pictures/*.jpg; do
  rel=${f#"$source"/data/}
  cmp -s "$f" "$root/share/lyravo/$rel" || fail "share/lyravo/$rel missing or different"
done
[ ! -e "$root/share/lyravo/lang/source" ] || fail "the translation sources were installed"

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate missing (scripts/install-deps installs desktop-file-utils)"
desktop-file-validate "$root/share/applications/lyravo.desktop" || fail "desktop-file-validate rejects the entry"

# The file types, compiled as the desktop would: both patterns must be known.
if command -v update-mime-database >/dev/null; then
  update-mime-database "$root/share/mime" >/dev/null 2>&1 || fail "update-mime-database rejects lyravo.xml"
  grep -q 'application/x-lyravo-song:\*\.q@n' "$root/share/mime/globs" || fail "*.q@n is not a Lyravo song"
  grep -q 'application/x-lyravo-interpretation:\*\.qun' "$root/share/mime/globs" || fail "*.qun is not known"
fi

# The installed program, in an empty home, puts the demo songs in the
# musician's folder and lists them.
home=$stage/home
mkdir -p "$home"
listing=$(HOME=$home QT_QPA_PLATFORM=offscreen "$root/bin/lyravo" --list-songs) || fail "the installed program did not start"
for f in "$source"/data/songs/*.q@n; do
  name=$(basename "$f")
  printf '%s\n' "$listing" | cut -f3 | grep -qxF "$name" || fail "the installed program does not list $name"
  [ -f "$home/Lyravo/Songs/$name" ] || fail "$name was not put in ~/Lyravo/Songs"
done
# The installed tool reads the installed language files.
HOME=$home "$root/bin/lyravo-tool" messages --lang en >/dev/null || fail "the installed lyravo-tool cannot read its languages"
echo "install-test: $(printf '%s\n' "$listing" | wc -l) songs listed by the installed program"
