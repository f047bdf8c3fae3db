#!/usr/bin/env bash
# scripts/run.sh's notice about an alias configuration the account may not write, tried as root
# and as a second account. Skipped (77) where no second account can be used.
set -euo pipefail
source_dir=$1
[ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/nobody's"
chown nobody "$work/nobody's"
touch "$work/root's.cfg"

# The notice for a configuration, as an account: its text, empty when there is none.
notice() {
    local account=$1 config=$2
    setpriv --reuid="$account" --regid="$(id -g "$account")" --clear-groups \
        env ${config:+TARVIK_ALIAS_CONFIG="$config"} bash -c "source '$source_dir/scripts/alias_config.sh'; alias_config_notice" 2>&1
}
expect() {
    local expected=$1 account=$2 config=$3
    local text
    text=$(notice "$account" "$config")
    if [ "$expected" = none ]; then
        [ -z "$text" ] || { echo "unexpected notice for $account, '$config': $text" >&2; exit 1; }
    else
        grep -qF "may not write $expected," <<<"$text" && grep -qF TARVIK_ALIAS_CONFIG= <<<"$text" ||
            { echo "no notice about $expected for $account, '$config': $text" >&2; exit 1; }
    fi
}
expect none root "$work/new/folder/aliases.cfg"
expect none root "$work/root's.cfg"
expect none nobody "$work/nobody's/aliases.cfg"
expect "$work/root's.cfg" nobody "$work/root's.cfg"
expect "$work/new/aliases.cfg" nobody "$work/new/aliases.cfg"
# The machine's file, as an account that is not the administrator.
expect /etc/tarvik-pos/aliases.cfg nobody ""
echo "passed"
