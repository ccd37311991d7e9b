#!/usr/bin/env bash
# Installs a package made by scripts/package.sh on a clean, minimal Debian 12
# made with debootstrap in a scratch folder, as root (not part of ./test.sh:
# it downloads the base system from the Debian mirror, some minutes):
#   sudo scripts/check_clean_install.sh [PACKAGE.deb]   (default: build-package/ormhold_*.deb)
# apt brings what the package depends on; then the installed client prints
# its version and the menu entry and the icons are where desktops look.
# ORMHOLD_DEBIAN_MIRROR names another mirror; ORMHOLD_KEEP_SCRATCH=1 keeps the system.
set -euo pipefail
cd "$(dirname "$0")/.."
package=${1:-$(ls build-package/ormhold_*.deb 2>/dev/null | head -n 1)}
[ -f "$package" ] || { echo "no package: run scripts/package.sh first" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "needs root (debootstrap and chroot)" >&2; exit 1; }
command -v debootstrap > /dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap

system=$(mktemp -d /tmp/ormhold-clean-debian.XXXXXX)
cleanup() {
  umount "$system/proc" 2> /dev/null || true
  if [ "${ORMHOLD_KEEP_SCRATCH:-}" = 1 ]; then echo "kept $system"; else rm -rf "$system"; fi
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$system" "${ORMHOLD_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
cp "$package" "$system/tmp/ormhold.deb"
mount -t proc proc "$system/proc"
chroot "$system" apt-get update -qq
chroot "$system" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/ormhold.deb

version=$(chroot "$system" env -u DISPLAY HOME=/tmp /usr/games/ormhold --version)
echo "installed client: $version"
[ "$version" = "ormhold 1.105-w32-rc1" ]
for file in /usr/share/applications/ormhold.desktop /usr/share/icons/hicolor/48x48/apps/ormhold.png \
            /usr/share/icons/hicolor/scalable/apps/ormhold.svg /usr/share/man/man6/ormhold.6.gz; do
  [ -s "$system$file" ] || { echo "missing $file" >&2; exit 1; }
done
grep -q '^Icon=ormhold$' "$system/usr/share/applications/ormhold.desktop"
echo "the package installs on a clean Debian 12"
