#!/bin/sh
# The fences between the program's parts, read from the include lines of its
# sources. Each folder may include headers of the parts that the build's list
# of parts (cmake/Parts.cmake, written into the build tree as PARTS_FILE: a
# folder and its parts a line) lets it use and of no other (a part's headers
# are named by the part: "console/Screen.hpp"); and only the terminal room
# includes terminfo's or curses' headers, only the sound room ALSA's. tests/,
# bench/ and fuzz/ use whatever they test and are not fenced. Prints every
# crossing as FILE:LINE: and fails if there is one.
#
# Usage: fence_test.sh SOURCE_DIR PARTS_FILE
set -eu

cd "$1"
parts_file=$2

# The parts a file's folder may include, or nothing for a folder not fenced.
# A file of the list stands for itself, ahead of its folder.
allowed() {
  while read -r folder parts; do
    case "$1" in
      "$folder" | "$folder"/*)
        echo "$parts"
        return
        ;;
    esac
  done <"$parts_file"
}

crossings=$(mktemp "${TMPDIR:-/tmp}/quorvane-fence.XXXXXX")
trap 'rm -f "$crossings"' EXIT

cross() {
  echo "$1: $2" >>"$crossings"
}

folders=$(cut -d ' ' -f 1 "$parts_file")
for file in $(find $folders -name '*.cpp' -o -name '*.hpp' | sort -u); do
  parts=$(allowed "$file")
  # Every include line as LINE:TEXT, with the spaces of "# include" allowed.
  grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
    number=${line%%:*}
    header=$(echo "$line" | sed -E 's/^[^#]*#[[:space:]]*include[[:space:]]*//')
    where="$file:$number"
    case "$header" in
      '<term.h>' | '<curses.h>' | '<ncurses'*'>' | '<termcap.h>' | '<tic.h>' | '<unctrl.h>')
        case "$file" in
          platform/terminal/*) ;;
          *) cross "$where" "terminfo and curses headers belong to platform/terminal: $header" ;;
        esac
        ;;
      '<alsa/'*)
        case "$file" in
          platform/sound/*) ;;
          *) cross "$where" "ALSA's headers belong to platform/sound: $header" ;;
        esac
        ;;
      '"'*)
        path=${header#\"}
        path=${path%%\"*}
        part=${path%%/*}
        if [ "$part" = "$path" ] || [ "$part" = . ] || [ "$part" = .. ]; then
          cross "$where" "a header named by its part (\"room/Name.hpp\"), not by a path of its own: $header"
        elif ! echo " $parts " | grep -q " $part "; then
          cross "$where" "${file%/*} may not include $part/: $header"
        fi
        ;;
    esac
  done
done

if [ -s "$crossings" ]; then
  echo "Includes that cross a fence:" >&2
  cat "$crossings" >&2
  exit 1
fi
echo "No include crosses a fence."
