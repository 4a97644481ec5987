#!/usr/bin/env bash
# Whether two builds of vexplot-report make the same reports of the same
# logger files, part by part: every entry of the workbook, every object of
# the PDF, the statistics CSV, the setup written, what --verify says, the
# messages and the exit status. Run it before and after a change that must
# not change what the program writes (a move of code between folders):
#
#   bash scripts/same-reports.sh OLD/vexplot-report NEW/vexplot-report LOGGER-FILE...
#
# The first file is also given in UTF-16 and with its lines ended by CR
# alone, twins the program reads as the file itself. Both programs run with
# the wall clock held at one moment, so that the documents' dates and the
# reports' names agree. Prints one line per report and exits 1 at the first
# difference, which it shows. Needs cc, unzip, qpdf, iconv and perl.
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '2,13p' "$0" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The wall clock at one moment for both programs.
cat >"$work/clock.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>
static const time_t kAt = 1418979600;
int clock_gettime(clockid_t id, struct timespec* ts) {
  static int (*real)(clockid_t, struct timespec*);
  if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  if (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE) { ts->tv_sec = kAt; ts->tv_nsec = 0; return 0; }
  return real(id, ts);
}
int gettimeofday(struct timeval* tv, void* tz) { (void)tz; if (tv) { tv->tv_sec = kAt; tv->tv_usec = 0; } return 0; }
time_t time(time_t* t) { if (t) *t = kAt; return kAt; }
EOF
cc -shared -fPIC -O2 -o "$work/clock.so" "$work/clock.c" -ldl

# The inputs, the UTF-16 and the CR-alone twin of the first among them.
mkdir "$work/in"
for file in "$@"; do cp -p "$file" "$work/in/"; done
first="$work/in/$(basename "$1")"
stem="${first%.*}"
text=$(mktemp)
# The first file's text in UTF-8, whichever of the encodings the program
# reads it is in, without a byte-order mark of its own.
case "$(head -c 2 "$first" | od -An -tx1 | tr -d ' ')" in
  fffe | feff) iconv -f UTF-16 -t UTF-8 "$first" >"$text" ;;
  *) iconv -f UTF-8 -t UTF-8 "$first" >"$text" 2>/dev/null || iconv -f CP1251 -t UTF-8 "$first" >"$text" ;;
esac
sed -i '1s/^\xEF\xBB\xBF//' "$text"
iconv -f UTF-8 -t UTF-16 "$text" >"$stem-utf16.txt"
# Lines ended by CR alone, in the first file's own encoding (a UTF-16 file's
# twin in UTF-8).
crsource=$first
case "$(head -c 2 "$first" | od -An -tx1 | tr -d ' ')" in fffe | feff) crsource=$text ;; esac
perl -0777 -pe 's/\r\n?|\n/\r/g' <"$crsource" >"$stem-cr.txt"
rm -f "$text"
touch -r "$first" "$stem-utf16.txt" "$stem-cr.txt"
inputs=("$work"/in/*)

# One run of each program, one after the other in the same folder (the
# messages name its paths); what they print is kept beside what they write.
run() {
  local name=$1
  shift
  for side in old new; do
    local dir="$work/$name/run"
    mkdir -p "$dir/out"
    local program=$old
    [ "$side" = new ] && program=$new
    (cd "$dir" && LD_PRELOAD="$work/clock.so" "$program" "$@" >stdout 2>stderr; echo "exit $?" >status) || true
    mv "$dir" "$work/$name/$side"
  done
  compare "$name"
}

# The files of a run's two sides: workbooks entry by entry, PDFs object by
# object, any other file as it is.
compare() {
  local name=$1 a="$work/$1/old" b="$work/$1/new"
  local la lb
  la=$(cd "$a" && find . -type f | sort)
  lb=$(cd "$b" && find . -type f | sort)
  if [ "$la" != "$lb" ]; then
    echo "$name: other files" >&2
    diff <(echo "$la") <(echo "$lb") >&2 || true
    exit 1
  fi
  local file
  while read -r file; do
    case "$file" in
      *.xlsx)
        if [ "$(unzip -Z1 "$a/$file" | sort)" != "$(unzip -Z1 "$b/$file" | sort)" ]; then
          echo "$name: $file holds other entries" >&2
          exit 1
        fi
        rm -rf "$work/a.zip" "$work/b.zip"
        unzip -q "$a/$file" -d "$work/a.zip"
        unzip -q "$b/$file" -d "$work/b.zip"
        local entry
        while read -r entry; do
          if ! cmp -s "$work/a.zip/$entry" "$work/b.zip/$entry"; then
            echo "$name: $file, entry $entry differs" >&2
            diff <(fold -w 200 "$work/a.zip/$entry") <(fold -w 200 "$work/b.zip/$entry") | head -20 >&2
            exit 1
          fi
        done < <(unzip -Z1 "$a/$file")
        ;;
      *.pdf)
        # Objects in the order the document reaches them, without the numbers
        # and the font subsets' tags the writer happened to give them.
        local side
        for side in a b; do
          qpdf --qdf --object-streams=disable --static-id "$([ $side = a ] && echo "$a" || echo "$b")/$file" - |
            grep -av '^%% Original object ID' | sed -E 's|/[A-Z]{6}\+|/SUBSET+|g' >"$work/$side.qdf"
        done
        if ! cmp -s "$work/a.qdf" "$work/b.qdf"; then
          echo "$name: $file differs" >&2
          diff -a "$work/a.qdf" "$work/b.qdf" | head -20 >&2
          exit 1
        fi
        ;;
      *)
        if ! cmp -s "$a/$file" "$b/$file"; then
          echo "$name: $file differs" >&2
          diff -a "$a/$file" "$b/$file" | head -20 >&2
          exit 1
        fi
        ;;
    esac
  done <<<"$la"
  echo "same: $name ($(echo "$la" | wc -l) files, $(cat "$a/status"))"
}

run plain -o out "${inputs[@]}"
run pdf -o out --pdf "${inputs[@]}"
everything=(--pdf --stats --info --upper 8 --lower 2 --alarm-delay 30
  --alarm-total 120 --organisation "ООО «Холод»" --title "Склад А" --temp-min -25 --temp-max 15
  --temp-step 5 --time-step 1d --grid --series "1:name=Камера 1, полка 2,color=#FF0000,marker=circle,marker-size=7"
  --series "2:upper=6,lower=,delay=15,marker=diamond")
run everything -o out --stats-csv out/stats.csv "${everything[@]}" "${inputs[@]}"
run range -o out --pdf --stats --from "05.03.2014 12:00" --to "07.03.2014" "${inputs[@]}"
run save-setup -o out --save-setup out/all.vxsetup "${everything[@]}" "${inputs[@]}"
setup="$work/in/all.vxsetup"
cp "$work/save-setup/old/out/all.vxsetup" "$setup"
run setup --setup "$setup" -o out
# The alarm rules: each limit's own delays, zones (common and a row's own),
# the energy of activation, the journal and the excursion log; then a setup
# of them, with an explanation of an excursion added, saved and opened again.
rules=(--pdf --stats --info --upper 8 --lower 2 --upper-delay 60 --lower-delay 15 --upper-total 200
  --zone "Действие:above:10:delay=30" --zone "Холод:below:0:total=60" --mkt-dh 90
  --journal --journal-times 08:00,20:00 --series "1:zone=Своя:above:7:delay=5")
run rules -o out --excursions-csv out/log.csv "${rules[@]}" "${inputs[@]}"
run save-rules -o out --save-setup out/rules.vxsetup "${rules[@]}" "${inputs[@]}"
rulesSetup="$work/in/rules.vxsetup"
perl -0777 -pe 's/\}\s*\z/,\n    "explanations": [{"logger": "x", "zone": "Действие", "direction": "above", "threshold": 10, "start": "05.03.2014 09:00", "cause": "дверь", "who": "Иванов"}]\n}\n/' \
  "$work/save-rules/old/out/rules.vxsetup" >"$rulesSetup"
run rules-setup --setup "$rulesSetup" -o out --save-setup out/again.vxsetup
run rules-report --setup "$rulesSetup" -o out --excursions-csv out/log.csv
# Each program checks the sources of the report it made.
mkdir -p "$work/verify"
for side in old new; do
  report=$(find "$work/everything/$side/out" -name '*.xlsx' | head -1)
  program=$old
  [ "$side" = new ] && program=$new
  ("$program" --verify "$report" >"$work/verify/$side" 2>&1; echo "exit $?" >>"$work/verify/$side") || true
done
if ! cmp -s "$work/verify/old" "$work/verify/new"; then
  echo "verify: differs" >&2
  diff "$work/verify/old" "$work/verify/new" >&2 || true
  exit 1
fi
echo "same: verify ($(grep -c . "$work/verify/old") lines)"
