#!/usr/bin/env bash
# Which folder of the program includes headers of which other folder, drawn
# from the #include lines themselves, and whether the folders stand in floors:
# no folder may include a header of a folder that includes it back, directly
# or round a longer circle.
#
#   bash scripts/folder-includes.sh [SOURCE_DIR]
#
# Prints one line per folder with the folders it includes, then the floors
# (each folder on the lowest floor above everything it includes). Exits 1 and
# names the folders of a circle when there is one. tests/ and bench/ are left
# out: they stand above everything and nothing includes them.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

folders=()
for dir in */; do
  dir=${dir%/}
  case $dir in build* | tests | bench | scripts | packaging | resources) continue ;; esac
  compgen -G "$dir/*.h" >/dev/null || compgen -G "$dir/*.cpp" >/dev/null || continue
  folders+=("$dir")
done
is_folder() { local f; for f in "${folders[@]}"; do [ "$f" = "$1" ] && return 0; done; return 1; }

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for from in "${folders[@]}"; do
  echo "$from $from" >>"$edges"  # keeps a folder that includes nothing in the graph
  while read -r to; do
    [ "$to" != "$from" ] && is_folder "$to" && echo "$from $to" >>"$edges"
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)/.*|\1|p' \
             "$from"/*.h "$from"/*.cpp 2>/dev/null | sort -u)
done
sort -u -o "$edges" "$edges"

echo "includes:"
for from in "${folders[@]}"; do
  printf '  %-12s -> %s\n' "$from" "$(awk -v f="$from" '$1 == f && $2 != f {printf "%s ", $2}' "$edges")"
done

# tsort names the folders of every circle on standard error.
if ! order=$(tsort "$edges" 2>/tmp/folder-includes.$$); then
  echo "circle between folders:" >&2
  sed -n 's/^tsort: \([^:]*\)$/  \1/p' /tmp/folder-includes.$$ >&2
  rm -f /tmp/folder-includes.$$
  exit 1
fi
rm -f /tmp/folder-includes.$$

# Floors: tsort lists includers before what they include, so walk it backwards.
declare -A floor
top=0
for folder in $(tac <<<"$order"); do
  level=0
  for to in $(awk -v f="$folder" '$1 == f && $2 != f {print $2}' "$edges"); do
    ((floor[$to] + 1 > level)) && level=$((floor[$to] + 1))
  done
  floor[$folder]=$level
  ((level > top)) && top=$level
done
echo "floors (0 includes no other folder):"
for ((level = 0; level <= top; ++level)); do
  names=""
  for folder in "${folders[@]}"; do [ "${floor[$folder]}" = "$level" ] && names+="$folder "; done
  printf '  %d: %s\n' "$level" "$names"
done
echo "no circle between ${#folders[@]} folders"
