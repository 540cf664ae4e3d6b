#!/usr/bin/env bash
# The Debian package as a user gets it: built from this build and checked by lintian
# (scripts/package), installed by dpkg into a scratch root that knows the packages of this
# machine (so its dependencies must be met, nothing forced), its menu entry, metadata,
# icons and manual page checked by Debian's own validators, and the installed program
# answering --version exactly as the built one does, with its help document where it
# looks for it.
#
# Usage: check-package.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source=$1
export ZELKORA_BUILD=$2
built="$ZELKORA_BUILD/zelkora"

deb=$("$source/scripts/package" | tail -n 1)
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
# The machine's packages own no files in the scratch root.
dpkg-query -W -f='${binary:Package}\n' | while read -r installed; do
  : >"$root/var/lib/dpkg/info/$installed.list"
done
dpkg --root="$root" --log=/dev/null --force-not-root -i "$deb"

desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate-tree --no-net "$root"
for size in 16 24 32 48 64 128 256; do
  test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/zelkora.png"
done
warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/zelkora.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; exit 1; }
test -s "$root/usr/bin/../share/zelkora/Zelkora.txt"

installed=$("$root/usr/bin/zelkora" --version)
expected=$("$built" --version)
echo "installed: $installed"
[ "$installed" = "$expected" ] || { echo "the built program says: $expected"; exit 1; }
echo "package checked"
