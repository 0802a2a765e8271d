#!/bin/sh
# Rebuilds the older-save fixtures in tests/data/legacy-slots with the runtime's
# own serialiser. Run by hand when the fixtures change; needs Debian's
# mono-mcs and mono-runtime (not a build or CI dependency).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../tests/data/legacy-slots}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

mcs -nologo -target:library -out:"$build/Runemark.Spatial.dll" "$here/Spatial.cs"
mcs -nologo -target:library -r:"$build/Runemark.Spatial.dll" -out:"$build/Skerry.Chronicle.dll" "$here/Chronicle.cs"
mcs -nologo -r:"$build/Runemark.Spatial.dll" -r:"$build/Skerry.Chronicle.dll" -out:"$build/Generate.exe" "$here/Generate.cs"

rm -rf "$out"
mkdir -p "$out"
mono "$build/Generate.exe" "$out"
echo "fixtures written to $out"
