#!/usr/bin/env python3
# Load and hostile-input check of the proofing server: starts VexStr on free loopback ports
# under a scratch root, runs the known heavy and hostile requests, and reports latency,
# errors and resident memory. Every run is bounded in requests and time; nothing leaves
# 127.0.0.1. Exit status 1 when a request fails or a goal is missed.
#
#   load_check.py --server build/release/server/core/VexStr --data build/release/data/core [--short]
import argparse
import concurrent.futures
import multiprocessing
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REQUEST_TIMEOUT = 120  # seconds a single request may take before it counts as an error


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def plist(items):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>' + items + "</dict></plist>\n")


class Server:
    def __init__(self, program, data, workdir):
        self.port = free_port()
        self.root = os.path.join(workdir, "root")
        os.makedirs(os.path.join(self.root, "etc/veskal/jobs"))
        os.makedirs(os.path.join(self.root, "opt/morvik/veskal/Podatki"))
        os.makedirs(os.path.join(self.root, "usr/share/veskal"))
        resources = os.path.join(self.root, "usr/share/veskal/VexStr")
        shutil.copytree(os.path.join(SOURCE, "data/VexStr"), resources)
        # The documentation UI's files, which the build puts beside the program's folders.
        build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(program))))
        shutil.copytree(os.path.join(build, "resources/VexStr/oatpp-swagger/res"),
                        os.path.join(resources, "oatpp-swagger/res"))
        data = os.path.abspath(data) + "/"
        with open(os.path.join(self.root, "etc/veskal/si.morvik.Veskal.LXTOdj.plist"), "w") as f:
            f.write(plist(f"<key>PotZbirke</key><string>{data}</string><key>PotSlovarja</key><string>{data}</string>"
                          f"<key>PotSkupnegaSlovarja</key><string>{self.root}/opt/morvik/veskal/Podatki/</string>"
                          "<key>SlovarVPomnilniku</key><true/>"))
        with open(os.path.join(self.root, "etc/veskal/jobs/si.morvik.Veskal.VexStr.plist"), "w") as f:
            f.write(plist("<key>Sockets</key><dict><key>http</key><dict><key>SockNodeName</key><string>127.0.0.1</string>"
                          f"<key>SockServiceName</key><string>{self.port}</string></dict></dict>"))
        env = {"VESKAL_ROOT": self.root, "VESKAL_LOG": "file:" + os.path.join(workdir, "vexstr.log"),
               "HOME": workdir, "LANG": "C", "PATH": "/usr/bin:/bin"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        self.stderr = open(os.path.join(workdir, "stderr.txt"), "w")
        self.process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=self.stderr)

    def rss_mb(self, field="VmRSS:"):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith(field):
                    return int(line.split()[1]) / 1024
        return 0.0

    def peak_rss_mb(self):
        """The most the process has held resident so far, between the samples too."""
        return self.rss_mb("VmHWM:")

    def wait_ready(self, limit=120):
        # The engine loads its data after the listener opens: a check answers 503 until then.
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"VexStr ended with {self.process.returncode}")
            try:
                status, _, _ = post(self.port, "api/v2/check", "text=a&language=sl")
                if status == 200:
                    return
            except OSError:
                pass
            time.sleep(0.2)
        raise RuntimeError("VexStr did not become ready")

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        self.stderr.close()
        return code


class Connection:
    """A keep-alive HTTP/1.1 connection that skips interim "102 Processing" answers."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=REQUEST_TIMEOUT)
        # A bytearray grows in place: joining bytes objects would copy a 20 MB answer once per
        # chunk and hold this process's interpreter lock for seconds, which a latency figure
        # taken in the same process would then count as the server's.
        self.buffer = bytearray()

    def close(self):
        self.socket.close()

    def _line_block(self):
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise ConnectionError("connection closed")
            self.buffer += chunk
        end = self.buffer.index(b"\r\n\r\n")
        head = bytes(self.buffer[:end])
        del self.buffer[:end + 4]
        return head.decode("latin-1").split("\r\n")

    def exchange(self, method, path, body, headers):
        lines = [f"{method} /{path} HTTP/1.1", "Host: 127.0.0.1", f"Content-Length: {len(body)}"]
        lines += [f"{k}: {v}" for k, v in headers.items()]
        self.socket.sendall(("\r\n".join(lines) + "\r\n\r\n").encode() + body)
        while True:
            head = self._line_block()
            parts = head[0].split(" ", 2)
            status, reason = int(parts[1]), parts[2] if len(parts) > 2 else ""
            if 100 <= status < 200:
                continue
            fields = {k.strip().lower(): v.strip() for k, v in (h.split(":", 1) for h in head[1:] if ":" in h)}
            length = int(fields.get("content-length", "0"))
            while len(self.buffer) < length:
                chunk = self.socket.recv(1 << 20)
                if not chunk:
                    raise ConnectionError("connection closed")
                self.buffer += chunk
            data = bytes(self.buffer[:length])
            del self.buffer[:length]
            return status, reason, data


def request(port, method, path, body=b"", headers=None, connection=None):
    c = connection or Connection(port)
    h = {"Content-Type": "application/x-www-form-urlencoded"}
    h.update(headers or {})
    try:
        return c.exchange(method, path, body, h)
    finally:
        if connection is None:
            c.close()


def post(port, path, form, **kw):
    return request(port, "POST", path, form.encode() if isinstance(form, str) else form, **kw)


def check_form(text, fmt="plain"):
    return "text=" + urllib.parse.quote(text) + "&language=sl" + ("" if fmt == "plain" else "&format=" + fmt)


class Report:
    def __init__(self):
        self.failures = []

    def line(self, text):
        print(text, flush=True)

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAILED: " + what, flush=True)


def timed(fn):
    start = time.monotonic()
    result = fn()
    return result, time.monotonic() - start


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))] if values else 0.0


SHORT_TEXT = "To je crkovalnik."
# 10,000 characters of one short word that no word list knows (the core data knows every letter).
Q_TEXT = ("qq " * 3334)[:10000]


def short_checks(port, go, done, results, spacing=0.1, limit=50):
    """Short checks one after another until done is set, from a process of their own, so that
    the heavy checks' clients never hold up the timing; puts the latencies in results."""
    go.wait()
    latencies = []
    while not done.is_set() and len(latencies) < limit:
        (status, _, _), t = timed(lambda: post(port, "api/v2/check", check_form(SHORT_TEXT)))
        latencies.append(t if status == 200 else None)
        done.wait(spacing)
    results.put(latencies)


def heavy_requests_with_a_short_check(port, report, count):
    """count "qq qq qq" checks at once; short checks while they run."""
    report.line(f"-- {count} checks of 10,000 characters of \"qq qq qq\", and short checks while they run")
    go, done, probes = multiprocessing.Event(), multiprocessing.Event(), multiprocessing.Queue()
    prober = multiprocessing.Process(target=short_checks, args=(port, go, done, probes))
    prober.start()  # before this process has threads of its own
    started = threading.Event()
    running = [0]
    lock = threading.Lock()

    def heavy():
        with lock:
            running[0] += 1
            if running[0] == count:
                started.set()
        return timed(lambda: post(port, "api/v2/check", check_form(Q_TEXT)))

    with concurrent.futures.ThreadPoolExecutor(count) as pool:
        futures = [pool.submit(heavy) for _ in range(count)]
        started.wait()
        time.sleep(0.3)  # let the heavy checks reach the engine: this is a load tool, not a test
        go.set()
        results = [f.result() for f in futures]
        done.set()
    short = probes.get(timeout=REQUEST_TIMEOUT)
    prober.join()
    answered = [t for t in short if t is not None]
    report.line(f"short checks while they ran: {len(short)}, median {percentile(answered, 50) * 1000:.0f} ms, "
                f"p90 {percentile(answered, 90) * 1000:.0f} ms, longest {max(answered, default=0) * 1000:.0f} ms, "
                f"load average {os.getloadavg()[0]:.1f}")
    report.expect(short and len(answered) == len(short), "short checks under load answer 200")
    times = [t for _, t in results]
    sizes = [len(r[2]) for r, _ in results]
    errors = sum(1 for r, _ in results if r[0] != 200)
    report.line(f"heavy checks: median {statistics.median(times):.2f} s, longest {max(times):.2f} s, "
                f"answer {max(sizes) / 1e6:.1f} MB, {errors} errors")
    report.expect(errors == 0, "heavy checks answer 200")
    return max(answered, default=0.0)


def memory_after_heavy_requests(server, report, count, parallel):
    report.line(f"-- {count} \"qq qq qq\" checks, {parallel} at a time; resident memory after them")
    before = server.rss_mb()
    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        statuses = list(pool.map(lambda _: post(server.port, "api/v2/check", check_form(Q_TEXT))[0], range(count)))
    after = server.rss_mb()
    report.line(f"resident memory: {before:.0f} MB before, {after:.0f} MB after, load average {os.getloadavg()[0]:.1f}")
    report.expect(all(s == 200 for s in statuses), "heavy checks answer 200")
    return after


def hostile_inputs(port, report):
    report.line("-- hostile inputs")
    cases = [
        ("style sheet of 100 KB of \"/* \"", check_form("<style>" + "/* " * 33000 + "</style><p>To je miza.</p>", "html"),
         {200, 413}),
        ("attribute scan on <a b='>'> repeated", check_form("<a b='>'>" * 10000, "html"), {200, 413}),
        ("form in UTF-16", "text=a&language=sl", {400}),
        ("decomposed letter", check_form("To je c\u030crkovalnik."), {200}),
        ("forged token marker", check_form("To \u00121A\u0013 je miza."), {200}),
        ("Roman numeral look-alike", check_form("Cena je z DDV. Nato pride druga."), {200}),
        ("typographic punctuation", check_form("„www.gov.si“ od 12:30–13:00 in 1.5.2023–3.5.2023"), {200}),
        ("longest text", check_form("miza " * 2000), {200}),
        ("text over the limit", check_form("a" * 10001), {413}),
    ]
    for name, form, expected in cases:
        headers = {"Content-Type": "application/x-www-form-urlencoded; charset=utf-16"} if "UTF-16" in name else None
        (status, reason, body), t = timed(lambda: post(port, "api/v2/check", form, headers=headers))
        report.line(f"{name}: {status} in {t * 1000:.0f} ms")
        report.expect(status in expected, f"{name} answers one of {sorted(expected)}, not {status} {body[:80]!r}")


def slow_body(port, report, idle):
    """A body that stops coming is cut after the idle limit of a head."""
    report.line("-- a body that stops after its first bytes")
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"POST /api/v2/check HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
              b"Content-Length: 100\r\n\r\ntext=")
    s.settimeout(idle + 30)
    start = time.monotonic()
    try:
        data = s.recv(1024)
    except socket.timeout:
        data = None
    t = time.monotonic() - start
    s.close()
    report.line(f"slow body: connection ended after {t:.0f} s")
    report.expect(data is not None and t < idle + 30, "a stalled body is cut")


def client_threads(port, form, clients, deadline, results):
    """clients keep-alive connections on threads of this process; puts (latencies, errors) in results."""
    latencies = []
    errors = [0]
    lock = threading.Lock()

    def client():
        c = Connection(port)
        mine = []
        while time.monotonic() < deadline:
            try:
                (status, _, _), t = timed(lambda: post(port, "api/v2/check", form, connection=c))
            except (OSError, ValueError, IndexError):
                status, t = 0, 0.0
                c.close()
                c = Connection(port)
            if status != 200:
                with lock:
                    errors[0] += 1
            mine.append(t)
        c.close()
        with lock:
            latencies.extend(mine)

    threads = [threading.Thread(target=client) for _ in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    results.put((latencies, errors[0]))


def keep_alive_clients(port, report, clients, seconds):
    report.line(f"-- {clients} keep-alive clients sending 1 KB checks for {seconds} s")
    text = ("Danes je lepa miza in to je druga poved, ki je tudi lepa. " * 20)[:1000]
    form = check_form(text)
    # The clients are spread over processes: on one interpreter's lock they could not keep the
    # server busy.
    processes = max(1, min(clients, (os.cpu_count() or 2) // 2))
    deadline = time.monotonic() + seconds
    results = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=client_threads,
                                       args=(port, form, clients // processes + (i < clients % processes), deadline, results))
               for i in range(processes)]
    start = time.monotonic()
    for w in workers:
        w.start()
    latencies, errors = [], 0
    for _ in workers:
        mine, failed = results.get(timeout=seconds + REQUEST_TIMEOUT)
        latencies.extend(mine)
        errors += failed
    for w in workers:
        w.join()
    wall = time.monotonic() - start
    report.line(f"{len(latencies)} requests, {len(latencies) / wall:.0f}/s, p50 {percentile(latencies, 50) * 1000:.0f} ms, "
                f"p99 {percentile(latencies, 99) * 1000:.0f} ms, {errors} errors, load average {os.getloadavg()[0]:.1f}")
    report.expect(errors == 0, "keep-alive checks answer 200")
    return percentile(latencies, 99) if latencies else float("inf")


def server_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    a = argparse.ArgumentParser(description=__doc__)
    a.add_argument("--server", required=True, help="the VexStr program")
    a.add_argument("--data", required=True, help="folder of the compiled data (PRSLSL.MPZ, uVXl.lex)")
    a.add_argument("--short", action="store_true", help="a quick run for the test script")
    args = a.parse_args()

    # The short mode runs in the test script, under the sanitizers: the same requests, fewer
    # of them, and the goals of speed and memory reported rather than enforced.
    heavy = 2 if args.short else 16
    memory_runs = 2 if args.short else 20
    clients, seconds = (4, 2) if args.short else (100, 20)

    report = Report()
    with tempfile.TemporaryDirectory(prefix="veskal-load-") as work:
        server = Server(os.path.abspath(args.server), args.data, work)
        try:
            server.wait_ready()
            report.line(f"VexStr on 127.0.0.1:{server.port}, resident memory {server.rss_mb():.0f} MB when ready")
            hostile_inputs(server.port, report)
            short = heavy_requests_with_a_short_check(server.port, report, heavy)
            if not args.short:
                report.expect(short < 0.1, "short checks under load answer within 100 ms")
            resident = memory_after_heavy_requests(server, report, memory_runs, min(memory_runs, heavy))
            if not args.short:
                report.expect(resident < 500, "resident memory under 500 MB")
            cpu = server_cpu_seconds(server.process.pid)
            start = time.monotonic()
            p99 = keep_alive_clients(server.port, report, clients, seconds)
            if not args.short:
                report.expect(p99 < 0.05, "keep-alive p99 under 50 ms")
            busy = (server_cpu_seconds(server.process.pid) - cpu) / (time.monotonic() - start)
            report.line(f"server busy on {busy:.1f} of {os.cpu_count()} cores")
            if not args.short:
                slow_body(server.port, report, 60)
            report.line(f"resident memory at the end: {server.rss_mb():.0f} MB, "
                        f"at most {server.peak_rss_mb():.0f} MB")
            if not args.short:
                report.expect(server.peak_rss_mb() < 500, "resident memory under 500 MB at all times")
        finally:
            code = server.stop()
            report.line(f"VexStr stopped with {code}")
            report.expect(code == 0, "VexStr stops cleanly")
            if report.failures:
                with open(os.path.join(work, "stderr.txt")) as f:
                    sys.stderr.write(f.read()[-4000:])
    if report.failures:
        print(f"load check: {len(report.failures)} failure(s)")
        return 1
    print("load check: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
