#!/usr/bin/env bash
# Builds the Debian package, installs it as a user would (dpkg -i, apt-get -f install), checks
# the installed programs, files and metadata, and removes the package again. Runs as root (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
APP_ID=org.example.orvalis
WINDOW_SECONDS=5    # how long the installed window runs offscreen
OPENING_SECONDS=30 # the most the window may take to open a small picture and end
[ "$(id -u)" -eq 0 ] || { echo "check-package: run as root: it installs a package" >&2; exit 2; }

fail() {
    echo "check-package: $*" >&2
    exit 1
}

./dev.sh package
deb=$(ls "$BUILD_DIR"/orvalis_*.deb)
version=$(dpkg-deb --field "$deb" Version)
echo "== $deb: version $version, depends: $(dpkg-deb --field "$deb" Depends)"

trap 'apt-get remove -y -qq orvalis >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb" || DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq
dpkg-query -W -f='${Status}\n' orvalis | grep -q 'install ok installed' || fail "not installed"

echo "== installed files"
for file in /usr/bin/orvalis /usr/bin/orvalis-cli \
    /usr/share/applications/$APP_ID.desktop /usr/share/metainfo/$APP_ID.metainfo.xml \
    /usr/share/mime/packages/$APP_ID.xml \
    /usr/share/icons/hicolor/scalable/apps/$APP_ID.svg \
    /usr/share/icons/hicolor/48x48/apps/$APP_ID.png \
    /usr/share/man/man1/orvalis.1.gz /usr/share/man/man1/orvalis-cli.1.gz \
    /usr/share/doc/orvalis/README.md /usr/share/doc/orvalis/docs/precise-measurement.md \
    /usr/share/orvalis/samples/jupiter.png /usr/share/orvalis/samples/saturn.fits \
    /usr/share/orvalis/samples/jupiter.ser; do
    dpkg -S "$file" >/dev/null || fail "$file is not in the package"
done
if readelf -d /usr/bin/orvalis /usr/bin/orvalis-cli | grep -E 'RPATH|RUNPATH'; then
    fail "an installed program keeps a library search path"
fi
if grep -l -F "$PWD" /usr/bin/orvalis /usr/bin/orvalis-cli; then
    fail "an installed program names the source or build folder"
fi
# The window tells an installed copy (settings in ~/.config) by its desktop entry's place.
entry=$(sed -n 's/.*OrvalisDesktopEntryFromBin\[\] = "\(.*\)";/\1/p' \
    "$BUILD_DIR/generated/OrvalisInstall.h")
[ -n "$entry" ] && [ -f "/usr/bin/$entry" ] || fail "an installed orvalis would not see it is so"
desktop-file-validate /usr/share/applications/$APP_ID.desktop
appstreamcli validate --no-net /usr/share/metainfo/$APP_ID.metainfo.xml
for page in orvalis orvalis-cli; do
    zcat /usr/share/man/man1/$page.1.gz | grep -qF "\"Orvalis $version\"" || fail "$page.1: no version"
done

echo "== installed orvalis-cli"
cli_version=$(/usr/bin/orvalis-cli --version)
[ "$cli_version" = "orvalis-cli $version" ] || fail "orvalis-cli --version: $cli_version"
readout=$(LC_ALL=C.UTF-8 /usr/bin/orvalis-cli readout --target jupiter --time 2015-03-01T09:00 --tz Asia/Seoul)
echo "$readout"
# The readout of the README's example, from the same program run in its build folder.
grep -qx 'Diameter in arc seconds: 44.6' <<<"$readout" || fail "unexpected readout"

# The README's first example, on the installed sample.
LC_ALL=C.UTF-8 /usr/bin/orvalis-cli measure /usr/share/orvalis/samples/jupiter.png --target jupiter \
    --time 2015-03-01T00:00 --utc --pixel-size 2.9 --aperture 235 | grep -q 'FL = 2414mm (F/10.3)' ||
    fail "orvalis-cli does not measure the installed sample as the README says"

# The sample video's frames plotted without a display, through the installed Qt Charts.
plot=$(mktemp --suffix=.png)
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 /usr/bin/orvalis-cli measure \
    /usr/share/orvalis/samples/jupiter.ser --target jupiter --plot "$plot" >/dev/null ||
    fail "orvalis-cli --plot failed"
file "$plot" | grep -q 'PNG image data, 1000 x 600' || fail "orvalis-cli --plot wrote no plot"
rm -f "$plot"

echo "== installed orvalis answers without a display"
window_version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/orvalis --version)
[ "$window_version" = "orvalis $version" ] || fail "orvalis --version: $window_version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/orvalis --help | grep -q -- '--version' ||
    fail "orvalis --help does not give the options"

echo "== installed orvalis, offscreen for $WINDOW_SECONDS s"
home=$(mktemp -d)
status=0
env -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen timeout "$WINDOW_SECONDS" /usr/bin/orvalis ||
    status=$?
rm -rf "$home"
# timeout's 124: still running when stopped; anything else is an early end or a crash.
[ "$status" -eq 124 ] || fail "orvalis ended with status $status"

echo "== installed orvalis opens the picture of its command line"
home=$(mktemp -d)
picture="$home/disk.pgm" # a grey disk on black, written here: no picture ships with the check
awk 'BEGIN { print "P2 64 48 255"; for (y = 0; y < 48; y++) for (x = 0; x < 64; x++)
    print ((x - 32) ^ 2 + (y - 24) ^ 2 <= 225 ? 200 : 0) }' >"$picture"
status=0
env -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen ORVALIS_QUIT_AFTER_OPENING=1 \
    timeout "$OPENING_SECONDS" /usr/bin/orvalis "$picture" || status=$?
# Only a picture that opened enters the recent list the window saves as it ends.
recent=$(grep -x "Recent1=.*" "$home/.config/orvalis/orvalis.ini" || true)
rm -rf "$home"
[ "$status" -eq 0 ] || fail "orvalis FILE ended with status $status"
[ "$recent" = "Recent1=$picture" ] || fail "orvalis FILE did not open it: '$recent'"

apt-get remove -y -qq orvalis
trap - EXIT
! dpkg-query -W -f='${Status}\n' orvalis 2>/dev/null | grep -q 'install ok installed' ||
    fail "still installed after removal"
[ ! -e /usr/bin/orvalis ] || fail "/usr/bin/orvalis left behind"
echo "check-package: the package builds, installs, runs and uninstalls"
