#!/bin/sh
# The source folders stand in ranks, each built only on those below it:
#
#   platform < foundation < store < fints < controls < dialogs < documents
#            < cashbook < evaluations < banking < cloud < shell
#
# (resources/ serves them all). No file of a folder includes a header of a
# folder ranked above it and no CMakeLists.txt of it links such a library;
# given the built libraries, none of them needs a symbol that only a library
# ranked above it defines (a call upwards without the header, e.g. a member
# declared below and defined above). A source folder missing from the ranks
# is an offence too. Lists every offence.
#
#   lower_layers.sh SOURCE_DIR [FOLDER=LIBRARY ...]
set -eu

ranks="platform foundation store fints controls dialogs documents cashbook evaluations banking cloud shell"
# Folders beside the ranked ones: shared by all, or not part of the program.
unranked="resources tests bench tools cmake"

src=$1
shift
offences=$(mktemp)
symbols=$(mktemp -d)
trap 'rm -rf "$offences" "$symbols"' EXIT

# The folders ranked above $1, as "a|b|c"; empty for the top.
above() {
    echo "$ranks" | tr ' ' '\n' | sed -n "/^$1\$/,\$p" | sed 1d | paste -sd '|' -
}

# Every source folder has its rank.
for dir in "$src"/*/; do
    name=$(basename "$dir")
    [ -f "$dir/CMakeLists.txt" ] || continue
    case " $ranks $unranked " in
    *" $name "*) ;;
    *) echo "$name/: a source folder without a rank" >>"$offences" ;;
    esac
done

# Includes and links.
for folder in $ranks; do
    higher=$(above "$folder")
    [ -n "$higher" ] || continue
    (cd "$src" && grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($higher)/" "$folder" || true) >>"$offences"
    (cd "$src" && awk -v re="tv_($higher)([^A-Za-z0-9_]|\$)" \
        '{ line = $0; sub(/#.*/, "", line); if (line ~ re) print FILENAME ":" FNR ":" $0 }' \
        "$folder/CMakeLists.txt") >>"$offences"
done

# Symbols: what each given library needs that only a library ranked above
# it defines, named with the lowest folder that defines it.
for pair in "$@"; do
    folder=${pair%%=*}
    library=${pair#*=}
    if [ ! -f "$library" ]; then
        echo "$folder: library $library not built" >>"$offences"
        continue
    fi
    # "archive[member]: symbol type ..." (-A -P): what the library defines,
    # and what it needs with the member that needs it. Weak references
    # (w, v) need nothing.
    (cd "$(dirname "$library")" && nm -A -g -P "$(basename "$library")") |
        awk -v defined="$symbols/$folder.defined" -v needed="$symbols/$folder.needed" '
            NF < 3 { next }
            $3 == "U" { member = $1; sub(/^.*\[/, "", member); sub(/\]:$/, "", member); print $2, member > needed; next }
            $3 != "w" && $3 != "v" { print $2 > defined }'
done
# All definitions first, from the bottom rank up; then what each needs.
for kind in defined needed; do
    rank=0
    for folder in $ranks; do
        rank=$((rank + 1))
        if [ -f "$symbols/$folder.$kind" ]; then
            sed "s/^/$kind $rank $folder /" "$symbols/$folder.$kind"
        fi
    done
done | awk '
    $1 == "defined" { if (!($4 in owner)) { owner[$4] = $3; ownerRank[$4] = $2 }; next }
    ($4 in owner) && ownerRank[$4] > $2 { print $3 ": " $5 " needs " $4 " of " owner[$4] }' |
    LC_ALL=C sort -u | c++filt >>"$offences"

if [ -s "$offences" ]; then
    cat "$offences"
    exit 1
fi
