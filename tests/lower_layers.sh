#!/bin/sh
# The lower folders build on nothing above them: no file of platform/,
# foundation/, store/, controls/, dialogs/ or fints/ includes a header of
# documents/, evaluations/, cashbook/, banking/, cloud/ or shell/, and no
# CMakeLists.txt of theirs links those libraries. Lists every offence.
#
#   lower_layers.sh SOURCE_DIR
set -eu

cd "$1"
lower="platform foundation store controls dialogs fints"
found=$(grep -rnE '#include "(documents|evaluations|cashbook|banking|cloud|shell)/' $lower || true)
linked=$(grep -nE 'tv_(documents|evaluations|cashbook|banking|cloud|shell)\b' \
    $(for d in $lower; do echo "$d/CMakeLists.txt"; done) || true)
if [ -n "$found$linked" ]; then
    printf '%s\n' "$found" "$linked" | sed '/^$/d'
    exit 1
fi
