#!/bin/sh
# Fails when the library defines any dynamic symbol that is not the reader or its meta-object.
set -eu
lib=$1
symbols=$(nm -D --defined-only "$lib" | awk '{print $3}')
[ -n "$symbols" ] || { echo "no exported symbols in $lib"; exit 1; }
echo "$symbols" | grep -q '11KXPdfReader' || { echo "KXPdfReader is not exported"; exit 1; }
stray=$(echo "$symbols" | grep -v '11KXPdfReader' || true)
if [ -n "$stray" ]; then
  echo "exported besides KXPdfReader:"
  echo "$stray" | c++filt
  exit 1
fi
echo "$symbols" | c++filt
