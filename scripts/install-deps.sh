#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with, those that are missing
# only: as root directly, otherwise through sudo. With everything in place it changes nothing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n pxlib-dev
  libcurl4-openssl-dev libxlsxwriter-dev libgtest-dev libgmock-dev libbenchmark-dev
  postgresql poppler-utils fonts-dejavu-core fonts-liberation2 xvfb xauth imagemagick python3-pyftpdlib python3-openssl openssl
  cups printer-driver-cups-pdf python3-openpyxl zlib1g-dev libsqlite3-dev
  # The Debian package: building it, then installing it as a user's system would.
  dpkg-dev file desktop-file-utils xdg-utils libfile-mimeinfo-perl shared-mime-info hicolor-icon-theme bash-completion
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" != installed ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: все нужные пакеты Debian уже установлены."
  exit 0
fi

if ! command -v apt-get >/dev/null; then
  echo "install-deps: нет apt-get; установите пакеты вручную: ${missing[*]}" >&2
  exit 1
fi
as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: не хватает пакетов (${missing[*]}), а sudo нет; запустите этот скрипт от root: $0" >&2
    exit 1
  fi
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
  echo "install-deps: пакеты ставятся через sudo (может спросить пароль)."
fi
echo "install-deps: устанавливаю пакеты Debian: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
