#!/usr/bin/env bash
# Checks the package that scripts/package.sh built: what lintian says of it, its files, its
# dependencies, its copyright and changelog, its menu entry and polkit action, its manual page, the
# hardening of its program, and that the program unpacked from it starts, from the menu's command, in
# its program folder with its Language folder beside it. Opens its own X display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages desktop-file-utils libxml2-utils polkitd groff-base xvfb xauth x11-utils devscripts lintian
if [ "${1:-}" != --with-display ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --with-display "$@"
fi
shift

debs=(build-package/tarvik-registration_*.deb)
deb=${1:-${debs[0]}}
[ -f "$deb" ] || { echo "no package in build-package: run scripts/package.sh" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package check: $*" >&2; exit 1; }

folder=/opt/tarvik-pos
admin=$folder/tarvik-registration-admin
desktop=usr/share/applications/tarvik-registration.desktop
policy=usr/share/polkit-1/actions/org.tarvik-pos.registration.policy
manual=usr/share/man/man1/tarvik-registration.1.gz
doc=usr/share/doc/tarvik-registration
overrides=usr/share/lintian/overrides/tarvik-registration

# Its files: exactly these, and a compiled language file for every one in translations/.
expected=("$folder/tarvik-registration" "$admin" /usr/bin/tarvik-registration "/$desktop" "/$policy" "/$manual"
    "/$doc/copyright" "/$doc/changelog.gz" "/$overrides")
for size in 32 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tarvik-registration.png")
done
for source in translations/tarvik-registration_*.ts; do
    [ -e "$source" ] && expected+=("$folder/Language/$(basename "$source" .ts).qm")
done
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<<"$listing" | sort)
diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") || fail "unexpected file list"
for dir in /etc/tarvik-pos/ "$folder/Language/"; do
    grep -q "^drwxr-xr-x root/root .* \.$dir\$" <<<"$listing" || fail "no folder $dir"
done
for program in "$folder/tarvik-registration" "$admin"; do
    grep -q "^-rwxr-xr-x root/root .* \.$program\$" <<<"$listing" || fail "$program is not an executable of root's"
done
grep -q " \./usr/bin/tarvik-registration -> $folder/tarvik-registration\$" <<<"$listing" ||
    fail "/usr/bin/tarvik-registration is not a link to $folder/tarvik-registration"

# Its dependencies; and no maintainer script, so that removing it leaves the shop's files alone.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation2 pkexec; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "does not depend on $package: $depends"
done
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control files: $control"

root=$work/root
dpkg-deb -x "$deb" "$root"

# Debian's checks: no error or warning but those overridden, each override with its reason, as lintian
# reads one: the comment just above it, or that of the override of the same tag just above.
unexplained=$(awk '/^[[:space:]]*#/ { reason = 1; next }
    /^[[:space:]]*$/ { reason = 0; tag = ""; next }
    { explained = reason || ($2 == tag && explained); if (!explained) print; tag = $2; reason = 0 }' "$root/$overrides")
[ -z "$unexplained" ] || fail "lintian overrides without a reason: $unexplained"
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

# The copyright is the statement of COPYING, in the machine-readable form; the changelog's newest entry
# is the package's version.
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$root/$doc/copyright" ||
    fail "the copyright file is not in the machine-readable form"
holder=$(sed -n 's/^Copyright //p' COPYING)
grep -qxF "Copyright: $holder" "$root/$doc/copyright" || fail "the copyright file does not name $holder"
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/$doc/changelog.gz" | head -n 1 | grep -qF "tarvik-registration ($version) " ||
    fail "the changelog does not begin with version $version"

# The program runs as root: it has every protection of Debian's hardening flags. Control-flow protection
# is asked for only where those flags give it (Debian 12's do not, and build none of its libraries with it).
unasked=()
DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection ||
    unasked+=(--nocfprotection)
hardening-check "${unasked[@]}" "$root$folder/tarvik-registration" || fail "the program is not hardened"

# The menu entry starts the program's start script through pkexec; the action allows the GUI.
desktop-file-validate "$root/$desktop" || fail "the desktop entry is not valid"
grep -qx "Exec=pkexec $admin" "$root/$desktop" || fail "the desktop entry does not start $admin with pkexec"
grep -qx "Categories=Settings;" "$root/$desktop" || fail "the desktop entry is not in Settings"
xmllint --noout --dtdvalid /usr/share/polkit-1/policyconfig-1.dtd "$root/$policy" || fail "the polkit action is not valid"
annotation() {
    xmllint --xpath "string(/policyconfig/action/annotate[@key='org.freedesktop.policykit.exec.$1'])" "$root/$policy"
}
[ "$(annotation path)" = "$admin" ] || fail "the polkit action is not for $admin"
[ -n "$(annotation allow_gui)" ] || fail "the polkit action does not allow the graphical program"

# The manual page renders without a warning; it names every path of the README's table and every
# environment variable that the tool reads.
warnings=$(zcat "$root/$manual" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "the manual page: $warnings"
text=$(zcat "$root/$manual" | groff -man -Tutf8 -P-cbou -rLL=1000n 2>/dev/null)
section() { awk -v name="$1" '/^[A-Z]/ { on = ($0 == name) } on' <<<"$text"; }
paths=$(sed -n '/^## Where the tool keeps/,/^## /p' README.md | grep '^| ' | tail -n +2 | cut -d'|' -f3 |
    grep -o '`[^`]*`' | tr -d '`' | grep -v '\.\.\.')
[ -n "$paths" ] || fail "no paths found in the README's table"
while IFS= read -r path; do
    grep -qF -- "$path" <<<"$(section FILES)" || fail "the manual page's FILES lack $path"
done <<<"$paths"
variables=$(cat app/*.cpp ConfigureTools/*.cpp dlg_ArchiveGDB/*.cpp platform/*/*.cpp |
    grep -oE '(qEnvironmentVariable(IsEmpty)?|qgetenv|[cC]onfigFile|suiteFolder)\("[A-Z_]+"|const char\* [a-z]+ : \{[^}]*\}' |
    grep -oE '"[A-Z_]+"' | tr -d '"' | sort -u)
for variable in $variables; do
    grep -qw -- "$variable" <<<"$(section ENVIRONMENT)" || fail "the manual page's ENVIRONMENT lacks $variable"
done

# The program unpacked from the package, started as the menu starts it (pkexec aside) from another
# folder: the main window opens, so no box reported a missing Language folder; the process runs in
# its program folder.
mkdir -p "$work/home" "$work/run" "$work/elsewhere"
chmod 700 "$work/run"
start() {
    (cd "$work/elsewhere" &&
        exec env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" DISPLAY="$DISPLAY" \
            XAUTHORITY="${XAUTHORITY:-}" TARVIK_ALIAS_CONFIG="$work/aliases.cfg" \
            TARVIK_REGISTRY_MACHINE="$work/machine.reg" TARVIK_REGISTRY_USER="$work/user.reg" "$@") &
    pids+=($!)
}
window() {
    for _ in $(seq 300); do
        xwininfo -root -tree | grep -qF "\"$1" && return 0
        sleep 0.1
    done
    return 1
}
stop() {
    kill "$1"
    wait "$1" 2>/dev/null || true
}
start "$root$admin"
pid=${pids[-1]}
window "Tarvik POS Registration v" || fail "the unpacked program opened no main window"
[ "$(readlink "/proc/$pid/cwd")" = "$root$folder" ] || fail "the program runs in $(readlink "/proc/$pid/cwd")"
[ "$(readlink "/proc/$pid/exe")" = "$root$folder/tarvik-registration" ] || fail "the start script runs $(readlink "/proc/$pid/exe")"
stop "$pid"
# The same program without its Language folder says so: the check above can see the difference.
mv "$root$folder/Language" "$work/Language"
start "$root$folder/tarvik-registration"
window "Localizer\"" || fail "without its Language folder the program reported nothing"
stop "${pids[-1]}"
echo "package check passed: $deb"
