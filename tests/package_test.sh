#!/usr/bin/env bash
# The Debian package, end to end: builds it with scripts/package.sh, checks its
# files and lintian, then (as root, as CI runs) installs it with dpkg, runs the
# installed programs, has the installed vxsvc run an REXEC job through the
# installed libvxwnt.so, removes the package and purges it. The machine is left
# as it was found; a machine with a Vantorix of its own is not touched.
#   tests/package_test.sh BUILD_DIR
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
home=/var/lib/vantorix
skip=77
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then dpkg --purge vantorix >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$src/scripts/package.sh" "$build" "$work" >"$work/package.log" 2>&1 || {
  cat "$work/package.log"
  fail "scripts/package.sh failed"
}
deb=$(ls "$work"/vantorix_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "vantorix_${version}_amd64.deb" ] || fail "package file name $deb"
echo "built $(basename "$deb")"

# The files: these must be there, and nothing may lie outside the package's
# own places (no /etc file that would need to be a conffile, no /var, no /usr/local).
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/files"
for want in /usr/sbin/vxsvc /usr/bin/vxctl /usr/bin/packstart /usr/bin/packstart-pack \
  /usr/lib/systemd/system/Mainform.service /usr/share/man/man1/vxctl.1.gz \
  /usr/share/man/man8/vxsvc.8.gz /usr/share/man/man5/vantorix-values.5.gz \
  /usr/share/bash-completion/completions/vxctl /usr/share/doc/vantorix/copyright \
  /usr/share/doc/vantorix/changelog.gz /usr/share/doc/vantorix/README.md \
  /usr/share/doc/vantorix/examples/demo-home.reg; do
  grep -qx "$want" "$work/files" || fail "$want is not in the package"
done
grep -Eqx '/usr/lib/(x86_64-linux-gnu/)?vantorix/libvxwnt\.so' "$work/files" ||
  fail "libvxwnt.so is not in a private library folder"
if grep -Ev '^/usr/(sbin|bin|lib/systemd/system|lib/(x86_64-linux-gnu/)?vantorix|share/(man|bash-completion|doc/vantorix))/' \
  "$work/files"; then
  fail "files outside the package's places (above)"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libssh' || fail "shlibs did not find libssh: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -e "$deb" "$work/control"
[ ! -s "$work/control/conffiles" ] || fail "conffiles: $(cat "$work/control/conffiles")"

# lintian: no errors; the warnings that stay are printed.
lintian --fail-on error "$deb" 2>&1 | grep -v 'root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian found errors"

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: installing the package with dpkg needs root (CI runs as root)"
  exit $skip
fi
if dpkg-query -W -f='${Status}' vantorix 2>/dev/null | grep -qv 'not-installed'; then
  echo "SKIP: a vantorix package is on this machine already; not touching it (dpkg --purge vantorix to test)"
  exit $skip
fi
if [ -e "$home" ]; then
  echo "SKIP: $home exists already; not touching a home this test did not make"
  exit $skip
fi

installed=1
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
[ "$(stat -c %a "$home")" = 700 ] || fail "$home is not 0700"
for program in /usr/sbin/vxsvc /usr/bin/vxctl /usr/bin/packstart /usr/bin/packstart-pack; do
  out=$("$program" --version)
  [[ $out == "$(basename "$program") (Vantorix) $version"* ]] || fail "$program --version: $out"
done
echo "$(vxctl --version)"
[ "$(man -w vxctl)" = /usr/share/man/man1/vxctl.1.gz ] || fail "man -w vxctl: $(man -w vxctl)"
man -w 8 vxsvc >/dev/null && man -w 5 vantorix-values >/dev/null || fail "man pages not found"

# The installed vxsvc writes the unit the package installed, word for word.
mkdir "$work/units"
VX_SYSTEMCTL= /usr/sbin/vxsvc /INSTALL --home "$home" --unit-dir "$work/units" >/dev/null
cmp "$work/units/Mainform.service" /usr/lib/systemd/system/Mainform.service ||
  fail "the packaged unit differs from what vxsvc /INSTALL writes"

# An REXEC job (to a closed port of 127.0.0.1) run by the installed service:
# the loader names the library it took, and the library writes its log.
jobs="$work/jobs"
mkdir -m 0700 "$jobs"
cat >"$work/remote.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Brell Software\Vantorix\TimedJobs\Remote]
"sJobName"="Remote"
"iFrequency"="1"
"iCustomTimeType"="6"
"iCustomTimeHourMin"="1"
"iJobType"="14"
"iNTCommandType"="0"
"sRexecServer"="127.0.0.1:1"
"sUserName"="nobody"
"sCommand"="true"
REG
vxctl --home "$jobs" reg import "$work/remote.reg" >/dev/null
LD_DEBUG=files /usr/sbin/vxsvc --home "$jobs" 2>"$work/loader.log" &
service=$!
for _ in $(seq 1 60); do
  grep -qs "cannot connect to nobody@127.0.0.1:1" "$jobs/log/REXEC.LOG" && break
  sleep 1
done
kill -TERM "$service"
wait "$service" || true
grep -q "cannot connect to nobody@127.0.0.1:1" "$jobs/log/REXEC.LOG" ||
  fail "the REXEC job left no line of libvxwnt.so in REXEC.LOG"
# The loader names the library's path where it loads what the library needs.
loaded=$(grep -o 'needed by /[^ ]*/libvxwnt\.so' "$work/loader.log" | head -1 | cut -d' ' -f3)
[ -n "$loaded" ] || fail "vxsvc did not load libvxwnt.so"
loaded=$(realpath "$loaded")
[[ $loaded =~ ^/usr/lib/(x86_64-linux-gnu/)?vantorix/libvxwnt\.so$ ]] ||
  fail "vxsvc loaded $loaded, not the installed libvxwnt.so"
echo "the installed vxsvc ran an REXEC job through $loaded"

# Removal keeps the home and nothing else; a purge removes the home too.
touch "$home/store-kept"
dpkg --remove vantorix >/dev/null
while read -r file; do
  [ ! -e "$file" ] || fail "$file is left after removal"
done <"$work/files"
[ -e "$home/store-kept" ] || fail "removal took the home"
dpkg --purge vantorix >/dev/null
installed=0
[ ! -e "$home" ] || fail "purge left $home"
if dpkg-query -W vantorix >/dev/null 2>&1; then fail "dpkg still knows vantorix"; fi
echo "removed: the home stayed until the purge"
