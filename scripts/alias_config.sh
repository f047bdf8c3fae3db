# Says on standard error when this account may not write the alias configuration, which Apply's
# alias step writes, and how to try the tool with a file of its own.
alias_config_notice() {
    local file=${TARVIK_ALIAS_CONFIG:-/etc/tarvik-pos/aliases.cfg}
    # A missing file is made, with its folders, in the nearest folder that exists.
    local existing=$file
    while [ ! -e "$existing" ]; do existing=$(dirname "$existing"); done
    [ -w "$existing" ] && return 0
    echo "Note: this account may not write $file, so Apply will fail at its alias step." >&2
    echo "To try the tool with an alias configuration of your own: TARVIK_ALIAS_CONFIG=\$HOME/aliases.cfg bash scripts/run.sh" >&2
}
