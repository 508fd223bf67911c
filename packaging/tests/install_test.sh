#!/usr/bin/env bash
# The package installed into a scratch root and removed again. A private mount namespace
# gives the root the machine's /usr and /etc as overlays (every write lands in the test's
# own folders); dpkg installs with --root, so its maintainer scripts run chrooted there,
# with the service manager's tools recorded. VexStr started from the installed files must
# answer a check, and removal must leave nothing of the package behind.
#   install_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")

if [ -z "${VESKAL_PACKAGE_TEST_SCRATCH:-}" ]; then
  # The overlays and dpkg's chroot need root: as another user, through sudo when it asks
  # no password.
  if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then
      exec sudo -n bash "$0" "$deb"
    fi
    echo "install_test: needs root or sudo without a password; skipped"
    exit 77
  fi
  ns=(unshare --mount --pid --fork --kill-child)
  if ! "${ns[@]}" true 2>/dev/null; then
    echo "install_test: no private mount namespace here (unshare refused); skipped"
    exit 77
  fi
  scratch=$(mktemp -d)
  status=0
  VESKAL_PACKAGE_TEST_SCRATCH=$scratch "${ns[@]}" bash "$0" "$@" || status=$?
  rm -rf "$scratch"
  exit $status
fi

fail() {
  echo "install_test: $*" >&2
  exit 1
}

# The scratch root: overlays need an upper folder on a file system that is no overlay itself.
mount --make-rprivate /
scratch=$VESKAL_PACKAGE_TEST_SCRATCH
mount -t tmpfs -o mode=0755 tmpfs "$scratch"
root=$scratch/root
for d in usr etc; do
  mkdir -p "$root/$d" "$scratch/$d.upper" "$scratch/$d.work"
  if ! mount -t overlay overlay -o "lowerdir=/$d,upperdir=$scratch/$d.upper,workdir=$scratch/$d.work" "$root/$d"; then
    echo "install_test: no overlay file system here; skipped"
    exit 77
  fi
done
for l in bin lib lib64 sbin; do ln -s usr/$l "$root/$l"; done
mkdir -p "$root"/{dev,proc,opt,run,tmp,var/lib/dpkg/{info,updates,triggers}}
chmod 1777 "$root/tmp"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"

# Recorders for the tools that would change the machine; paths as the chrooted steps see them.
t=/veskal-test
mkdir -p "$root$t/bin"
for tool in systemctl update-ca-certificates xdg-open; do
  printf '#!/bin/sh\n{ printf %%s %s; for a; do printf " %%s" "$a"; done; echo; } >> %s/tools.txt\n' \
    "$tool" "$t" > "$root$t/bin/$tool"
  chmod 0755 "$root$t/bin/$tool"
done
export VESKAL_TOOL_SYSTEMCTL=$t/bin/systemctl VESKAL_TOOL_UPDATE_CA_CERTIFICATES=$t/bin/update-ca-certificates
export VESKAL_TOOL_XDG_OPEN=$t/bin/xdg-open VESKAL_CONSOLE_USER=0 VESKAL_LOG=file:$t/steps.log
tools=$root$t/tools.txt
expect_calls() {
  for call in "$@"; do
    grep -qxF "$call" "$tools" || fail "no call \"$call\" among: $(cat "$tools")"
  done
}

# The administrator's listeners on free ports: the server's step keeps them.
mapfile -t ports < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
for x in s: print(x.getsockname()[1])')
mkdir -p "$root/etc/veskal/jobs"
cat > "$root/etc/veskal/jobs/si.morvik.Veskal.VexStr.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Sockets</key><dict>
<key>http</key><dict><key>SockNodeName</key><string>127.0.0.1</string><key>SockServiceName</key><string>${ports[0]}</string></dict>
<key>https</key><dict><key>SockNodeName</key><string>127.0.0.1</string><key>SockServiceName</key><string>${ports[1]}</string></dict>
</dict></dict></plist>
PLIST

echo "== install"
# Its dependencies are the machine's, unknown to the scratch root's empty package database.
dpkg --root="$root" --force-depends -i "$deb" > "$scratch/dpkg.log" 2>&1 ||
  fail "dpkg -i failed: $(cat "$scratch/dpkg.log") steps: $(cat "$root$t/steps.log" 2>/dev/null)"
support=/opt/morvik/veskal
for f in $support/VexStr $support/VexOSX $support/MUpdate $support/uninstall $support/VexStr.cer \
  $support/VexStr.key $support/Zbirke/PRSLSL.MPZ $support/preuninstall.d/10-MUpdate \
  $support/preuninstall.d/10-VexClient $support/preuninstall.d/10-VexOSX $support/preuninstall.d/10-VexStr \
  /etc/veskal/jobs/si.morvik.Veskal.MUpdate.plist /etc/systemd/system/si.morvik.Veskal.VexStr.service \
  /etc/systemd/system/si.morvik.Veskal.MUpdate.timer /etc/systemd/user/VexOSX.socket \
  /usr/share/veskal/VexStr/oatpp-swagger/res/index.html /usr/bin/veskal-check \
  "$(pkg-config --variable=libdir enchant-2)/enchant-2/enchant_veskal.so"; do
  [ -e "$root$f" ] || fail "$f is missing after the installation"
done
grep -qxF "ListenStream=127.0.0.1:${ports[0]}" "$root/etc/systemd/system/si.morvik.Veskal.VexStr-http.socket" ||
  fail "the server's http socket unit lost the administrator's port"
expect_calls "update-ca-certificates" "systemctl daemon-reload" \
  "systemctl enable --now si.morvik.Veskal.VexStr-http.socket si.morvik.Veskal.VexStr-https.socket" \
  "systemctl --global enable VexOSX.socket" "systemctl enable --now si.morvik.Veskal.MUpdate.timer"
if grep -q '^xdg-open' "$tools"; then fail "a page was opened with root at the console"; fi

echo "== install again (an upgrade keeps the certificate and the administrator's ports)"
cp "$root$support/VexStr.cer" "$scratch/VexStr.cer"
dpkg --root="$root" --force-depends -i "$deb" > "$scratch/dpkg.log" 2>&1 ||
  fail "dpkg -i again failed: $(cat "$scratch/dpkg.log") steps: $(cat "$root$t/steps.log" 2>/dev/null)"
cmp -s "$scratch/VexStr.cer" "$root$support/VexStr.cer" || fail "a second installation made a new certificate"
grep -qxF "ListenStream=127.0.0.1:${ports[0]}" "$root/etc/systemd/system/si.morvik.Veskal.VexStr-http.socket" ||
  fail "a second installation lost the administrator's port"
if grep -q ' disable ' "$tools"; then fail "an upgrade ran removal steps: $(cat "$tools")"; fi

echo "== the installed server"
mkfifo "$scratch/server.out"
LC_ALL=C.UTF-8 VESKAL_LOG=stderr chroot "$root" $support/VexStr > "$scratch/server.out" 2>&1 &
server=$!
exec 3< "$scratch/server.out"
ready=
while IFS= read -r -t 600 line <&3; do
  echo "$line" >> "$scratch/server.log"
  case $line in *"is ready"*) ready=1; break ;; esac
done
[ -n "$ready" ] || fail "VexStr did not get ready: $(cat "$scratch/server.log" 2>/dev/null)"
cat <&3 >> "$scratch/server.log" &

answer=$(curl -sS --data-urlencode 'text=To je crkovalnik.' -d language=sl "http://127.0.0.1:${ports[0]}/api/v2/check")
python3 - "$answer" "$(dpkg-deb -f "$deb" Version)" <<'PY' || fail "unexpected check answer: $answer"
import json, sys
answer, version = json.loads(sys.argv[1]), sys.argv[2]
assert answer["software"]["version"] == version, answer["software"]
assert any(m["offset"] == 6 and m["length"] == 10 for m in answer["matches"]), answer["matches"]
PY
openssl x509 -inform der -in "$root$support/VexStr.cer" -out "$scratch/VexStr.pem"
curl -sSf --cacert "$scratch/VexStr.pem" --resolve "localhost:${ports[1]}:127.0.0.1" \
  "https://localhost:${ports[1]}/api/v2/languages" | grep -q '"sl' || fail "no languages over HTTPS"
kill -TERM "$server"
wait "$server" || fail "VexStr ended with status $? after SIGTERM"

# Files of the package and of its steps outside dpkg's own records and the test's folder.
leftovers() {
  (cd "$root" && find . -mindepth 1 \( -path ./proc -o -path ./dev -o -path ./usr -o -path ./etc \
    -o -path ./var/lib/dpkg -o -path ./var/log/dpkg.log -o -path .$t \) -prune -o \
    ! \( -type l -regex '\./\(bin\|lib\|lib64\|sbin\)' \) -printf '/%P\n')
  for d in usr etc; do
    (cd "$scratch/$d.upper" && find . -mindepth 1 -printf '%P\n') | while read -r f; do
      # Folders the overlay copied up from the machine's own are no leftover.
      [ -d "$scratch/$d.upper/$f" ] && [ ! -L "$scratch/$d.upper/$f" ] && [ -d "/$d/$f" ] && continue
      echo "/$d/$f"
    done
  done
}
echo "== remove"
: > "$tools"
dpkg --root="$root" --remove veskal > "$scratch/dpkg.log" 2>&1 ||
  fail "dpkg --remove failed: $(cat "$scratch/dpkg.log") steps: $(cat "$root$t/steps.log")"
expect_calls "systemctl disable --now si.morvik.Veskal.MUpdate.timer" "systemctl --global disable VexOSX.socket" \
  "systemctl disable --now si.morvik.Veskal.VexStr-http.socket si.morvik.Veskal.VexStr-https.socket"
left=$(leftovers | sort | grep -vxF -e /opt -e /run -e /tmp -e /var -e /var/lib -e /var/log || true)
expected=$(printf '%s\n' /etc/veskal /etc/veskal/si.morvik.Veskal.LXTOdj.plist /etc/veskal/si.morvik.Veskal.MUpdate.plist)
[ "$left" = "$expected" ] || fail "after removal only the settings may stay; found:
$left"
echo "== purge"
dpkg --root="$root" --purge veskal > "$scratch/dpkg.log" 2>&1 || fail "dpkg --purge failed: $(cat "$scratch/dpkg.log")"
left=$(leftovers | sort | grep -vxF -e /opt -e /run -e /tmp -e /var -e /var/lib -e /var/log || true)
[ -z "$left" ] || fail "purging left files of the package behind:
$left"
echo "install_test: passed"
