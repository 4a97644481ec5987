#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: installs it
# with apt-get, runs the installed vexplot-report as a user who is not root
# with a fresh home, validates the desktop entry, the AppStream metainfo and
# the manual page, removes the package and checks that nothing of it is left.
# Run as root on Debian 12.
# Usage: scripts/package-check.sh [BUILD_DIR]   (passed on to scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "package-check: $*" >&2; exit 1; }

deb=$(realpath "$(scripts/package.sh "$@")")
work=$(mktemp -d)
chmod 755 "$work"
user=vexplot-check
made_user=false
cleanup() {
  rm -rf "$work"
  if $made_user; then userdel "$user" >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT

echo "== $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\):/  \1:/p'
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "no library dependencies found"
dpkg-deb --field "$deb" Depends | grep -q 'qt6-translations-l10n' || fail "no dependency on Qt's translations"

# A package left from an earlier run would hide what this one installs.
if dpkg-query -W -f='${Status}' vexplot 2>/dev/null | grep -q 'ok installed'; then
  apt-get purge -y -q vexplot >/dev/null
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >/dev/null
dpkg-query -W -f='${Status}' vexplot | grep -q 'install ok installed' || fail "not installed"
dpkg -L vexplot > "$work/files"

app_id=$(sed -n 's/^VEXPLOT_APP_ID:STRING=//p' "$(dirname "$deb")/CMakeCache.txt")
for f in /usr/bin/vexplot /usr/bin/vexplot-report \
         "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml" \
         "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
         /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/"$app_id.png" \
         /usr/share/man/man1/vexplot-report.1 "/usr/share/mime/packages/$app_id.xml"; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
for f in /usr/bin/vexplot /usr/bin/vexplot-report; do test -x "$f" || fail "$f not installed"; done

echo "== the installed vexplot-report as user $user with a fresh home"
if ! id "$user" >/dev/null 2>&1; then
  useradd --no-create-home --shell /bin/sh "$user"
  made_user=true
fi
home="$work/home"
mkdir -p "$home/out"
# A logger file as the read-out package writes it: two days, a reading an hour.
{
  printf '%s\r\n' "Отчёт о считывании данных" "Устройство - 21, серийный номер 10001" \
    "Ярлык" "Проверка пакета" "Интервал регистрации: 60 мин" \
    "Коэффициенты: Мультипликативный: 1.000; Аддитивный: 0.000;" "" "Значения температуры"
  for day in 05 06; do
    for hour in $(seq 0 23); do
      LC_NUMERIC=C printf ' %s/03/2014 %02d:00 - %7.2f\r\n' "$day" "$hour" "$((hour % 7)).5"
    done
  done
} > "$home/Камера 1.txt"
chown -R "$user" "$home"
as_user() {
  (cd "$home" && runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@")
}
version=$(as_user vexplot-report --version)
echo "  $version"
[ "$version" = "vexplot-report $(dpkg-deb --field "$deb" Version)" ] || fail "wrong version: $version"
as_user vexplot-report -q --pdf -o "$home/out" "$home/Камера 1.txt" > "$work/written" \
  || fail "the report run failed"
[ "$(wc -l < "$work/written")" = 2 ] || fail "expected a workbook and a PDF, got: $(cat "$work/written")"
while read -r f; do
  echo "  $f: $(file -b "$f")"
  [ "$(stat -c %U "$f")" = "$user" ] || fail "$f not written as $user"
done < "$work/written"
grep -q '\.xlsx$' "$work/written" && file -b "$(grep '\.xlsx$' "$work/written")" | grep -q -i 'zip\|excel\|ooxml' \
  || fail "no workbook written"
file -b "$(grep '\.pdf$' "$work/written")" | grep -q '^PDF' || fail "no PDF written"

echo "== desktop entry, metainfo, manual page"
out=$(desktop-file-validate "/usr/share/applications/$app_id.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
# Checked from the package itself: a system may keep manual pages out of /usr/share/man.
dpkg-deb --extract "$deb" "$work/deb"
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l \
  "$work/deb/usr/share/man/man1/vexplot-report.1" > "$work/man.txt" 2> "$work/man.err" \
  || fail "man failed: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
grep -q 'vexplot-report' "$work/man.txt" || fail "the manual page is empty"

echo "== the file type of report setups"
xmllint --noout "/usr/share/mime/packages/$app_id.xml" || fail "the MIME type file is no XML"
grep -q '^MimeType=.*application/x-vexplot-setup;' "/usr/share/applications/$app_id.desktop" \
  || fail "the desktop entry does not list application/x-vexplot-setup"
# shared-mime-info's trigger has run during the installation.
grep -q ':application/x-vexplot-setup:\*\.vxsetup$' /usr/share/mime/globs2 \
  || fail "*.vxsetup is not known as application/x-vexplot-setup"
echo "  *.vxsetup: $(grep ':application/x-vexplot-setup:' /usr/share/mime/globs2)"

echo "== removal"
apt-get purge -y -q vexplot >/dev/null
! dpkg-query -W -f='${Status}' vexplot 2>/dev/null | grep -q 'ok installed' || fail "still installed"
left=0
while read -r f; do
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    # Directories stay only while something else has files in them or owns them.
    if [ -z "$(ls -A "$f")" ] && ! dpkg -S "$f" >/dev/null 2>&1; then
      echo "left behind: empty directory $f" >&2; left=1
    fi
  elif [ -e "$f" ] || [ -L "$f" ]; then
    echo "left behind: $f" >&2; left=1
  fi
done < "$work/files"
[ "$left" = 0 ] || fail "the package left files behind"
! grep -q ':application/x-vexplot-setup:' /usr/share/mime/globs2 \
  || fail "the MIME database still knows the setups after removal"
echo "package-check: $(basename "$deb") installs, runs, validates and removes cleanly"
