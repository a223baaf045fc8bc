#!/bin/sh
# What the web module takes from the program that loads it: a dynamic list for the linker, so
# the program exports exactly that, and the symbols the linker must keep although the program
# itself does not call them. Weak symbols the module defines (inline and template code with
# statics) are exported too, so that the module uses the program's copy of every static.
#   web_exports.sh <module> <dynamic list> <undefined list>
set -eu
nm -D "$1" | awk -v list="$2.tmp" -v undef="$3.tmp" '
  BEGIN { print "{" > list }
  NF == 2 && $1 == "U" && index($2, "@") == 0 {
      print "  \"" $2 "\";" > list; print "--undefined=" $2 > undef }
  NF == 3 && ($2 == "W" || $2 == "V" || $2 == "u") && index($3, "@") == 0 { print "  \"" $3 "\";" > list }
  END { print "};" > list; printf "" >> undef }'
mv "$2.tmp" "$2"
mv "$3.tmp" "$3"
