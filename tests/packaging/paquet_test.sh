#!/bin/sh
# The Debian package, as an installer gets it: built by CPack from the
# programs already built (nothing is compiled here), unpacked into a scratch
# root, its programs started from there, its files and metadata checked.
#   paquet_test.sh BUILD_DIR SCRATCH_DIR
# Exit status 77 (skipped) where dpkg-deb or cpack is missing.
set -u
build=$1 scratch=$2

for outil in dpkg-deb cpack; do
    command -v "$outil" >/dev/null 2>&1 || { echo "SKIP: $outil not found"; exit 77; }
done
echec=0
faute() { echo "FAIL: $*"; echec=1; }

rm -rf "$scratch" && mkdir -p "$scratch/out" || exit 1
# CPack installs the build tree as it is: with Ninja it builds nothing
# first, so a program missing from the tree fails the test here.
if ! (cd "$build" && cpack --config CPackConfig.cmake -B "$scratch/out" > "$scratch/cpack.log" 2>&1); then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
paquet=$(ls "$scratch"/out/dorvane_*_*.deb 2>/dev/null | head -n 1)
[ -n "$paquet" ] || { cat "$scratch/cpack.log"; echo "FAIL: no dorvane_<version>_<arch>.deb"; exit 1; }
echo "package: $(basename "$paquet")"

racine="$scratch/root"
dpkg-deb -x "$paquet" "$racine" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for f in usr/bin/dorvane usr/bin/dorvane-cli usr/bin/dorvane-sim \
         usr/share/dorvane/Lang/English.lng \
         usr/share/applications/org.dorvane.Dorvane.desktop \
         usr/share/icons/hicolor/scalable/apps/org.dorvane.Dorvane.svg \
         usr/share/metainfo/org.dorvane.Dorvane.metainfo.xml \
         usr/share/man/man1/dorvane-cli.1.gz usr/share/man/man1/dorvane-sim.1.gz \
         usr/share/doc/dorvane/copyright usr/share/doc/dorvane/changelog.gz; do
    [ -e "$racine/$f" ] || faute "missing /$f"
done

# The installer's guide, where F1 looks for it (share/doc/dorvane/guide
# beside bin/), when this build made it (pandoc present).
if [ -e "$build/share/doc/dorvane/guide/fr/index.html" ]; then
    for f in fr/index.html fr/messages.html en/index.html en/messages.html guide.css images/P0001.png; do
        [ -e "$racine/usr/share/doc/dorvane/guide/$f" ] || faute "missing /usr/share/doc/dorvane/guide/$f"
    done
fi

# The programs start from the unpacked tree; nothing is written there.
home="$scratch/home"
mkdir -p "$home"
version=$(HOME="$home" "$racine/usr/bin/dorvane" --version) || faute "dorvane --version"
echo "$version" | grep -q '^dorvane ' || faute "dorvane --version printed: $version"
# The desktop program shows its window from the unpacked tree.
HOME="$home" QT_QPA_PLATFORM=offscreen "$racine/usr/bin/dorvane" --data-dir "$scratch/donnees" --measure-start \
    > "$scratch/demarrage.txt" 2>&1 || { cat "$scratch/demarrage.txt"; faute "dorvane --measure-start"; }
grep -q '^painted at .*usable at' "$scratch/demarrage.txt" || faute "dorvane did not show its window"
HOME="$home" "$racine/usr/bin/dorvane-cli" --help > "$scratch/cli-help.txt" || faute "dorvane-cli --help"
grep -q '  find ' "$scratch/cli-help.txt" || faute "dorvane-cli --help lists no find command"
HOME="$home" "$racine/usr/bin/dorvane-sim" --help > /dev/null || faute "dorvane-sim --help"
# The update server, its systemd unit (installed, not enabled: nothing in
# the package links it into a target) and its system user.
for f in usr/bin/dorvane-server usr/lib/systemd/system/dorvane-server.service \
         usr/lib/sysusers.d/dorvane-server.conf usr/share/man/man1/dorvane-server.1.gz; do
    [ -e "$racine/$f" ] || faute "missing /$f"
done
if [ -e "$racine/usr/bin/dorvane-server" ]; then
    HOME="$home" "$racine/usr/bin/dorvane-server" --help > "$scratch/server-help.txt" || faute "dorvane-server --help"
    grep -q -- '--once' "$scratch/server-help.txt" || faute "dorvane-server --help does not tell --once"
fi
[ -z "$(find "$racine" -path '*wants*' -name 'dorvane-server.service')" ] || faute "dorvane-server.service is enabled"
zcat "$racine/usr/share/man/man1/dorvane-cli.1.gz" | grep -q '^dorvane-cli \\- ' || faute "dorvane-cli manual page has no NAME line"

champs=$(dpkg-deb -f "$paquet" Package Architecture Depends)
echo "$champs"
echo "$champs" | grep -q 'libqt6core6' || faute "Depends does not name the Qt runtime"
echo "$champs" | grep -q 'libqt6widgets6' || faute "Depends does not name Qt Widgets"
echo "$champs" | grep -q 'libcurl4' || faute "Depends does not name libcurl4 (opened at the first transfer)"

if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$racine/usr/share/metainfo/org.dorvane.Dorvane.metainfo.xml" || faute "appstreamcli validate"
else
    echo "appstreamcli not found: metainfo not validated"
fi
if command -v lintian >/dev/null 2>&1; then
    lintian --tag-display-limit 0 "$paquet" > "$scratch/lintian.txt" 2>&1
    cat "$scratch/lintian.txt"
    if grep -q '^E: ' "$scratch/lintian.txt"; then faute "lintian errors"; fi
else
    echo "lintian not found: package not linted"
fi
[ $echec -eq 0 ] && echo "package test passed"
exit $echec
