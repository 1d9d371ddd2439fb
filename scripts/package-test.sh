#!/usr/bin/env bash
# Builds the Debian package from a build folder and tries it as installed: lintian (failing on
# errors), the desktop entry and AppStream checks, then the package unpacked into a scratch root
# (dpkg-deb -x, nothing installed on the machine) and its programs run from there: --version of
# each, a library created and listed, a block filled, the automation server registered, and the
# IDE started on a virtual X server with the add-in in its own process, started by a private
# session bus.
#
#   scripts/package-test.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/virtual-desktop.sh
source "$(dirname "$0")/lib/virtual-desktop.sh"

fail() {
    echo "package-test: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli Xvfb xdpyinfo dbus-daemon; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

echo "== package: cpack -G DEB in $build"
rm -f "$build"/tarrowind-snipvault_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
}
debs=("$build"/tarrowind-snipvault_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no tarrowind-snipvault_*.deb in $build"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[[ $(basename "$deb") == "tarrowind-snipvault_${version}_${arch}.deb" ]] ||
    fail "$(basename "$deb") is not named tarrowind-snipvault_${version}_${arch}.deb"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6sql6-sqlite qt6-qpa-plugins dbus-daemon libqt6core6 libqt6widgets6; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done

echo "== lintian"
# Every error fails the package; warnings and notes are shown. (As root lintian warns, and goes on.)
status=0
lintian --fail-on error --display-info "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
((status == 0)) || fail "lintian found errors in $(basename "$deb") (status $status)"
# The programs are built with the distribution's hardening flags: lintian names any that is missing.
if grep -E ' hardening-[a-z-]+' "$work/lintian.txt"; then
    fail "lintian finds programs built without the hardening flags"
fi

echo "== unpacked into a scratch root"
root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
for file in bin/twsnipvault32 bin/twsnip-ide bin/twsnip bin/twsnip-automation \
    share/tarrowind-snipvault/twsnip.hlp share/tarrowind-snipvault/twSnipvault32.xml \
    share/tarrowind-snipvault/samples/Sample.vbp share/dbus-1/interfaces/twSnipvault32.xml \
    share/applications/org.tarrowind.Snipvault.desktop \
    share/metainfo/org.tarrowind.Snipvault.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.tarrowind.Snipvault.svg \
    share/icons/hicolor/48x48/apps/org.tarrowind.Snipvault.png \
    share/man/man1/twsnip.1.gz share/man/man1/twsnipvault32.1.gz share/man/man1/twsnip-ide.1.gz \
    share/man/man1/twsnip-automation.1.gz \
    share/doc/tarrowind-snipvault/copyright share/doc/tarrowind-snipvault/changelog.gz; do
    [[ -f "$usr/$file" ]] || fail "the package lacks /usr/$file"
done
for name in twSnipvault32.twSnip twSnipvault32.QIexChange; do
    service="$usr/share/dbus-1/services/$name.service"
    [[ -f $service ]] || fail "the package lacks the service file /usr/share/dbus-1/services/$name.service"
    expected=$(printf '[D-BUS Service]\nName=%s\nExec=/usr/bin/twsnipvault32 --automation-server' "$name")
    [[ $(cat "$service") == "$expected" ]] || fail "$service reads: $(cat "$service")"
done
desktop-file-validate "$usr/share/applications/org.tarrowind.Snipvault.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$usr/share/metainfo/org.tarrowind.Snipvault.metainfo.xml" ||
    fail "appstreamcli rejects the AppStream metadata"
grep -q '<project_license>MIT</project_license>' "$usr/share/metainfo/org.tarrowind.Snipvault.metainfo.xml" ||
    fail "the AppStream metadata does not name the MIT licence"
grep -qx 'License: MIT' "$usr/share/doc/tarrowind-snipvault/copyright" ||
    fail "the copyright file does not name the MIT licence"
cmp -s <(sed -n '/^ Permission/,$p' "$usr/share/doc/tarrowind-snipvault/copyright" | sed 's/^ //; s/^\.$//') \
    <(sed -n '/^Permission/,$p' "$here/LICENSE") ||
    fail "the copyright file's licence text is not the one in LICENSE"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/org.tarrowind.Snipvault.metainfo.xml" ||
    fail "the AppStream metadata has no release $version"
zcat "$usr/share/doc/tarrowind-snipvault/changelog.gz" | head -1 | grep -q "^tarrowind-snipvault ($version)" ||
    fail "the changelog's first entry is not version $version"

# The programs run from the scratch root with folders of their own: nothing of the machine's
# user, display or session bus.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$usr/share"
unset WINDIR TEMP TMP QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR" "$work/project"
mkdir -m 700 "$XDG_RUNTIME_DIR"
bin="$usr/bin"

echo "== --version"
for program in twsnipvault32 twsnip-ide twsnip twsnip-automation; do
    answer=$("$bin/$program" --version) || fail "$program --version failed"
    [[ $answer == "$program $version" ]] || fail "$program --version says '$answer'"
    echo "$answer"
done

echo "== a library, listed and filled"
library="$work/library"
mkdir -p "$library"
"$bin/twsnipvault32" --create-library "$library" || fail "twsnipvault32 --create-library failed"
"$bin/twsnip" --library "$library" list >"$work/list.txt" || fail "twsnip list failed"
[[ -s "$work/list.txt" ]] || fail "twsnip list shows no blocks of the starter library"
first=$(head -1 "$work/list.txt" | cut -f1)
"$bin/twsnip" --library "$library" fill "$first" >"$work/fill.txt" || fail "twsnip fill $first failed"
[[ -s "$work/fill.txt" ]] || fail "twsnip fill $first printed nothing"
echo "$(wc -l <"$work/list.txt") blocks; block $first fills to $(wc -l <"$work/fill.txt") lines"

echo "== registration"
"$bin/twsnipvault32" --use-library "$library" >/dev/null || fail "twsnipvault32 --use-library failed"
"$bin/twsnipvault32" --regserver || fail "twsnipvault32 --regserver failed"
for name in twSnipvault32.twSnip twSnipvault32.QIexChange; do
    # What registration writes for the unpacked program is the installed file, moved.
    sed "s|^Exec=/usr/bin/|Exec=$bin/|" "$usr/share/dbus-1/services/$name.service" |
        cmp -s - "$XDG_DATA_HOME/dbus-1/services/$name.service" ||
        fail "--regserver wrote $(cat "$XDG_DATA_HOME/dbus-1/services/$name.service")"
done
# A start without a display registers the add-in in VB.INI and says so on standard error.
"$bin/twsnipvault32" 2>"$work/register.txt" || fail "twsnipvault32 failed to start"
grep -q "succesfully registerd as VB4 Addin" "$work/register.txt" ||
    fail "no registration message: $(cat "$work/register.txt")"
"$bin/twsnip-ide" --load-at-startup twSnipvault32.twSnip || fail "twsnip-ide --load-at-startup failed"

echo "== the IDE with the add-in in its own process, on a virtual X server"
tw_start_virtual_desktop
cp "$usr/share/tarrowind-snipvault/samples/"* "$work/project/"
"$bin/twsnip-ide" --quit-when-ready "$work/project/Sample.vbp" >"$work/ide.txt" 2>&1 ||
    fail "twsnip-ide failed: $(cat "$work/ide.txt")"
cat "$work/ide.txt"
grep -q "add-ins loaded: .*twSnipvault32.twSnip" "$work/ide.txt" ||
    fail "the IDE did not load the add-in from its own process"
echo "package-test: $(basename "$deb") passed"
