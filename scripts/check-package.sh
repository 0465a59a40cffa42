#!/usr/bin/env bash
# Builds the Debian package from the build directory, installs it as a user's system would
# (apt-get, so its dependencies come too), checks what it brings to the desktop and the shell,
# then removes it again. Needs root; CI runs it after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then apt-get remove -y --purge valtrix >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

cmake --build build --target package
debs=(build/valtrix_*.deb)
[ ${#debs[@]} = 1 ] || fail "expected one package in build/, found: ${debs[*]}"
echo "check-package: installing ${debs[0]}"
apt-get install -y --no-install-recommends "./${debs[0]}"
installed=1

/usr/bin/valtrix-cli version | grep -q '^Valtrix Фурнитура ' || fail "valtrix-cli version"
desktop-file-validate /usr/share/applications/valtrix.desktop
for size in 16 22 24 32 48 64 128 256; do
  [ -s "/usr/share/icons/hicolor/${size}x${size}/apps/valtrix.png" ] || fail "no ${size}x${size} icon"
done

# A sample order and selection from a demo installation of the installed tool, in a registry of
# their own; their types by name and, under names without an extension, by content.
export VALTRIX_REGISTRY="$work/registry.ini"
/usr/bin/valtrix-cli demo "$work/demo" >/dev/null
order="$work/demo/Server/Orders/1001.vfo370"
/usr/bin/valtrix-cli selection build "$work/sample.vfs370" --no 1 "$order"
cp "$order" "$work/order-without-extension"
cp "$work/sample.vfs370" "$work/selection-without-extension"
expect_type() {
  local got
  got=$(xdg-mime query filetype "$1")
  [ "$got" = "$2" ] || fail "xdg-mime query filetype $1: $got, expected $2"
}
expect_type "$order" application/x-valtrix-order
expect_type "$work/order-without-extension" application/x-valtrix-order
expect_type "$work/sample.vfs370" application/x-valtrix-selection
expect_type "$work/selection-without-extension" application/x-valtrix-selection
grep -q 'application/x-valtrix-order' /usr/share/applications/mimeinfo.cache \
  || fail "the desktop entry is not registered for order files"

# The completion the package installs answers for the installed tool.
got=$(bash -c 'source /usr/share/bash-completion/completions/valtrix-cli
  COMP_WORDS=(valtrix-cli or); COMP_CWORD=1; _valtrix_cli; echo "${COMPREPLY[*]}"')
[ "$got" = order ] || fail "bash completion of 'valtrix-cli or': $got"

apt-get remove -y --purge valtrix
installed=0
[ ! -e /usr/bin/valtrix-cli ] && [ ! -e /usr/share/applications/valtrix.desktop ] || fail "files left after removal"
[ "$(xdg-mime query filetype "$work/order-without-extension")" != application/x-valtrix-order ] \
  || fail "the order type is still known after removal"
echo "check-package: the package installs, works and removes cleanly"
