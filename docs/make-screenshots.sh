#!/bin/sh
# Screenshots of the window for the README: a rendered disk opened with "Auto calculation",
# in the light and a dark palette and in night mode, under a virtual display.
# Usage: docs/make-screenshots.sh BUILD_DIR
set -eu
export LC_ALL=C.UTF-8
build=${1:-build}
docs=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/app/orvalis" "$work/orvalis" # the settings file goes beside the program
convert -size 420x300 xc:black -fill 'rgb(215,200,170)' -draw "ellipse 210,150 96,90 0,360" \
    -blur 0x1.2 -alpha off -type TrueColor "PNG24:$work/jupiter.png"
printf 'QWidget { background: #2d2d30; color: #e6e6e6; }\n%s\n' \
    'QLineEdit, QSpinBox, QComboBox, QPushButton { background: #1e1e1e; }' >"$work/dark.qss"
shot() { # NAME NIGHT [QT OPTIONS]
    printf '[Information]\nAutoCalc=1\nTagetIndex=4\nNightMode=%s\nNativeFocalLength=2032\n' \
        "$2" >"$work/orvalis.ini"
    xvfb-run -a -s "-screen 0 662x734x24" sh -c "
        '$work/orvalis' ${3:-} '$work/jupiter.png' & pid=\$!
        sleep 4
        import -window root '$work/$1.png'
        kill \$pid" >/dev/null 2>&1
    convert "$work/$1.png" -colors 64 "$docs/$1.png"
}
shot window-day 0
shot window-night 1
shot window-dark 0 "-stylesheet $work/dark.qss"
