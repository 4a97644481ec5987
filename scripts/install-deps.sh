#!/usr/bin/env bash
# Installs what Vexplot needs to build, run and test on Debian 12 (run as root).
# Usage: scripts/install-deps.sh [--tests] [--package]
#   --tests    also what the tests need
#   --package  also what building and checking the Debian package needs
set -euo pipefail
tests=false
package=false
for arg in "$@"; do
  case "$arg" in
    --tests) tests=true ;;
    --package) package=true ;;
    *) echo "usage: $0 [--tests] [--package]" >&2; exit 2 ;;
  esac
done
packages=(
  cmake g++ make pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libxlsxwriter-dev zlib1g-dev libssl-dev libgmp-dev
  fonts-liberation2 fonts-dejavu-core
  qt6-translations-l10n
)
if $package; then
  packages+=(dpkg-dev file desktop-file-utils appstream man-db)
fi
if $tests; then
  # Carlito: the sheets are sized for Calibri, whose metrics it has, as
  # LibreOffice shows them in a test.
  # poppler-utils' pdfsig and qpdf read the signed PDFs as other readers do.
  packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev
             unzip poppler-utils qpdf locales xvfb xauth fonts-crosextra-carlito)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if $tests; then
  # The report is tested under a Russian locale with a decimal comma.
  if ! locale -a 2>/dev/null | grep -qi '^ru_RU.utf8$'; then
    sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
  fi
  # LibreOffice lets a test read a saved workbook as a real client does; the
  # test is skipped with a message where it cannot be installed.
  if ! command -v soffice >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      libreoffice-calc-nogui >/dev/null 2>&1 || echo "libreoffice not installed; its test will be skipped"
  fi
fi
