#!/bin/bash
# Fails when a source file includes a header of a layer above its own.
# The layers, bottom to top (docs/ARCHITECTURE.md says what each holds):
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
layers=(base platform render persistence resources script media scene saves modes shell app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
while IFS= read -r file; do
  own="${file#"$src"/}"
  own="${own%%/*}"
  [[ -n "${rank[$own]+x}" ]] || { echo "$file: folder $own is not a layer"; status=1; continue; }
  while IFS=: read -r line target; do
    [[ -n "${rank[$target]+x}" ]] || continue
    if (( rank[$target] > rank[$own] )); then
      echo "$file:$line: $own includes $target, a layer above it"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1:\2/' | grep -E '^[0-9]+:[a-z_]+$' || true)
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)
exit $status
