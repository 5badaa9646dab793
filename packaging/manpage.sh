#!/bin/sh
# Writes the manual page of a program from its --help, gzipped as Debian
# wants it (no name or time stamp in the gzip header, so builds repeat).
#   manpage.sh PROGRAM NAME VERSION "one-line description" OUT.1.gz
# For dorvane-cli, each command's own --help follows as a section.
set -eu
prog=$1 name=$2 version=$3 summary=$4 out=$5

# Help text as roff: backslashes escaped, lines that start with a dot or an
# apostrophe protected, kept as written (no filling).
as_roff() {
    sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

{
    echo ".TH $(echo "$name" | tr 'a-z' 'A-Z') 1 \"\" \"$name $version\" \"User Commands\""
    echo ".SH NAME"
    echo "$name \\- $summary"
    echo ".SH DESCRIPTION"
    echo ".nf"
    "$prog" --help 2>&1 | as_roff
    echo ".fi"
    if [ "$name" = dorvane-cli ]; then
        # "  name  summary" lines under "Commands:".
        for cmd in $("$prog" --help 2>&1 | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'); do
            echo ".SH COMMAND $(echo "$cmd" | tr 'a-z' 'A-Z')"
            echo ".nf"
            "$prog" "$cmd" --help 2>&1 | as_roff
            echo ".fi"
        done
    fi
    echo ".SH FILES"
    echo "The data folder: \\fI~/.local/share/Dorvane\\fR for an installed program"
    echo "(Dorvane.ini, Base.sgbd, Lang/), unless \\fB\\-\\-data\\-dir\\fR or DORVANE_HOME names another."
    echo "Shipped language files: \\fI/usr/share/dorvane/Lang\\fR."
    if [ "$name" = dorvane-server ]; then
        echo ".PP"
        echo "As a service (\\fBdorvane-server.service\\fR, not enabled when installed): the data"
        echo "folder \\fI/var/lib/dorvane-server\\fR, user dorvane-server."
    fi
} | gzip -9n > "$out"
