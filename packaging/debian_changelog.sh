#!/bin/sh
# Writes the package's Debian changelog from CHANGELOG.md: an entry for each "## <version> (<day>)"
# heading, its "- " lines as the entry's items. Fails unless the newest entry is the project's version,
# so that the package never carries a changelog of another version.
set -eu
source=$1 package=$2 version=$3 maintainer=$4
newest=$(sed -n 's/^## \([^ ]*\) .*/\1/p' "$source" | head -n 1)
if [ "$newest" != "$version" ]; then
    echo "$source: the newest entry is for version '$newest', not for the project's version $version" >&2
    exit 1
fi
awk -v package="$package" -v maintainer="$maintainer" -v source="$source" '
function fail(message) { printf "%s:%d: %s\n", source, NR, message > "/dev/stderr"; failed = 1; exit 1 }
function end_entry() { if (open) printf "\n -- %s  %s\n", maintainer, date; open = 0 }
/^## / {
    end_entry()
    if ($0 !~ /^## [^ ]+ \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/) fail("not \"## <version> (<YYYY-MM-DD>)\"")
    day = substr($3, 2, 10)
    command = "date -u -R -d " day
    if ((command | getline date) <= 0) fail("no such day: " day)
    close(command)
    if (entries++) printf "\n"
    printf "%s (%s) stable; urgency=medium\n\n", package, $2
    open = 1
    next
}
!open || /^$/ { next }
/^- / { printf "  * %s\n", substr($0, 3); next }
/^  [^ ]/ { printf "    %s\n", substr($0, 3); next }
{ fail("neither a \"- \" line nor its continuation") }
END {
    if (failed) exit 1
    if (!entries) fail("no entry")
    end_entry()
}' "$source"
