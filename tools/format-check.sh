#!/usr/bin/env bash
# Checks that every C++ file of the project is laid out by .clang-format;
# lists the files that are not and exits 1 if there are any.
#
#   tools/format-check.sh         check only
#   tools/format-check.sh --fix   format the files in place
#
# CLANG_FORMAT picks the binary (default: clang-format-14, else clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
case "${1:-}" in
  "") ;;
  --fix) fix=true ;;
  *)
    echo "usage: tools/format-check.sh [--fix]" >&2
    exit 2
    ;;
esac

if [ -z "${CLANG_FORMAT:-}" ]; then
  CLANG_FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
fi
[ -n "$CLANG_FORMAT" ] || {
  echo "format-check: clang-format is needed" >&2
  exit 2
}

folders=()
for folder in base keyboard terminal screen numbers calculator cli app web python tests bench fuzz tools; do
  [ -d "$folder" ] && folders+=("$folder")
done
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ "${#files[@]}" -gt 0 ] || {
  echo "format-check: no C++ files found" >&2
  exit 2
}

if $fix; then
  "$CLANG_FORMAT" -i --style=file "${files[@]}"
  echo "formatted ${#files[@]} files"
  exit 0
fi

unformatted=()
for file in "${files[@]}"; do
  "$CLANG_FORMAT" --dry-run --Werror --style=file "$file" >/dev/null 2>&1 || unformatted+=("$file")
done

if [ "${#unformatted[@]}" -gt 0 ]; then
  printf '%s\n' "${unformatted[@]}"
  echo "format-check: ${#unformatted[@]} of ${#files[@]} files are not formatted" \
    "(tools/format-check.sh --fix formats them)" >&2
  exit 1
fi
echo "format-check: all ${#files[@]} files are formatted"
