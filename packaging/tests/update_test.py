#!/usr/bin/env python3
"""A signed update end to end: the package and an update list, signed with minisign, are
served from a local HTTP server (reached as the update server through an HTTP proxy
setting), and MUpdate, built to trust the test's key, downloads, verifies and hands the
package to dpkg, here a recorder that checks it got the verified file. A tampered package,
a signature of another key and a list offering no newer version are refused."""
import argparse
import hashlib
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse


class Site(http.server.ThreadingHTTPServer):
    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.pages = {}
        self.requests = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        # A proxy request names the whole URL.
        path = urllib.parse.urlsplit(self.path).path
        self.server.requests.append(path)
        body = self.server.pages.get(path)
        self.send_response(200 if body is not None else 404)
        body = body if body is not None else b"not found"
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def sign(key, data, folder, name):
    """The signature minisign makes of data in a file of this name (its trusted comment
    names the file, as the update daemon requires)."""
    folder = folder / "signed"
    folder.mkdir(exist_ok=True)
    (folder / name).write_bytes(data)
    subprocess.run(["minisign", "-S", "-s", str(key), "-m", str(folder / name), "-x", str(folder / "sig")],
                   check=True, capture_output=True)
    return (folder / "sig").read_bytes()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mupdate", required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--key", required=True, help="the secret key MUpdate's public key belongs to")
    parser.add_argument("--version", required=True)
    parser.add_argument("--source", required=True)
    a = parser.parse_args()
    major, minor, patch = (int(p) for p in a.version.split("."))
    own = (major << 24) | (minor << 16) | (patch << 8)
    package = pathlib.Path(a.package).read_bytes()
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="veskal-update-test-"))
    other_key = scratch / "other.key"
    subprocess.run(["minisign", "-G", "-W", "-p", str(scratch / "other.pub"), "-s", str(other_key)],
                   check=True, capture_output=True)
    site = Site()
    threading.Thread(target=site.serve_forever, daemon=True).start()

    list_path, package_path = "/Veskal/MUpdate-stable.txt", "/pkg/Veskal.deb"
    tampered = bytearray(package)
    tampered[len(tampered) // 2] ^= 0xFF
    cases = [
        # name, offered version, list key, package body, package key, exit, text, installed
        ("newer signed package", own + 1, a.key, package, a.key, 0, None, True),
        ("tampered package", own + 1, a.key, bytes(tampered), a.key, 2,
         "Morvik Veskal could not be updated: Invalid Minisign signature", False),
        ("package of another key", own + 1, a.key, package, other_key, 2,
         "Morvik Veskal could not be updated: Untrusted Minisign key", False),
        ("list of another key", own + 1, other_key, package, a.key, 2,
         "Morvik Veskal could not be updated: Untrusted Minisign key", False),
        ("no newer version", own, a.key, package, a.key, 0, None, False),
    ]
    failures = []
    for name, offered, list_key, body, package_key, exit_code, text, installed in cases:
        case = scratch / name.replace(" ", "-")
        root = case / "root"
        shutil.copytree(pathlib.Path(a.source) / "data/MUpdate", root / "usr/share/veskal/MUpdate")
        listing = f"{offered:08X}\nrelease notes\nhttp://update.veskal.invalid/pkg\n".encode()
        site.pages = {
            list_path: listing,
            list_path + ".minisig": sign(list_key, listing, case, "MUpdate-stable.txt"),
            package_path: body,
            # The signature is made over the package as built; the tampered one differs.
            package_path + ".minisig": sign(package_key, package, case, "Veskal.deb"),
        }
        site.requests = []
        # The recorder stands in for dpkg: it keeps its arguments and the file it was given.
        recorder = case / "dpkg"
        recorder.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{case}/dpkg.args'\n"
                            f"cp \"$2\" '{case}/installed.deb'\n")
        recorder.chmod(0o755)
        env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        env.update(VESKAL_ROOT=str(root), VESKAL_NETWORK_STATE="1,0,0", VESKAL_LOG="stderr",
                   VESKAL_TOOL_DPKG=str(recorder), LC_ALL="en_US.UTF-8", LANG="en_US.UTF-8",
                   http_proxy=f"http://127.0.0.1:{site.server_port}")
        run = subprocess.run([a.mupdate], env=env, capture_output=True, text=True, timeout=600)
        problems = []
        if run.returncode != exit_code:
            problems.append(f"exit {run.returncode}, expected {exit_code}")
        if text and text not in run.stderr:
            problems.append(f"no log \"{text}\"")
        if not text and "could not be updated" in run.stderr:
            problems.append("a failure was logged")
        args = case / "dpkg.args"
        if installed:
            verified = root / "var/cache/veskal/update/Veskal.deb"
            if not args.exists() or args.read_text().split("\n")[:2] != ["-i", str(verified)]:
                problems.append("dpkg was not run with -i and the verified package")
            elif hashlib.sha256((case / "installed.deb").read_bytes()).digest() != \
                    hashlib.sha256(package).digest():
                problems.append("dpkg was given another file than the signed package")
            elif subprocess.run(["dpkg-deb", "-f", str(case / "installed.deb"), "Package"],
                                capture_output=True, text=True).stdout.strip() != "veskal":
                problems.append("dpkg was given no Veskal package")
            marker = root / "var/cache/veskal/update/si.morvik.Veskal.MUpdate.plist"
            if not marker.exists() or "<key>Silent</key>" not in marker.read_text():
                problems.append("no silent-installation marker")
        elif args.exists():
            problems.append("dpkg was run")
        if offered <= own and package_path in site.requests:
            problems.append("the package was downloaded though no newer version was offered")
        if problems:
            failures.append(f"{name}: {'; '.join(problems)}\n{run.stderr}")
        print(f"{name}: {'FAILED' if problems else 'ok'}")
    site.shutdown()
    shutil.rmtree(scratch, ignore_errors=True)
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
