#!/usr/bin/python3
"""/metrics of `vxctl serve` read back by the Prometheus client's own text parser.

Usage: metrics_parse_test.py VXCTL. Runs the console on a home of its own on a free
port of 127.0.0.1, with job names that need escaping, and checks every family and
label value as the parser reads them; then once more over TLS with a certificate
made for the test, where the session cookie must be Secure.
"""
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

from prometheus_client.parser import text_string_to_metric_families

VXCTL = sys.argv[1]
ROOT = "HKLM\\Software\\Brell Software\\Vantorix"
# Key name -> sJobName: a backslash, double quotes and a line feed must come back whole.
JOBS = {
    "Plain": "Plain",
    "Tricky": 'C:\\path "quoted"\nsecond line',
    "Held": "Held job",
}
# A name that is not valid UTF-8 (store values are bytes): the scrape stays parseable and the
# name comes back with the replacement character.
BROKEN_KEY, BROKEN_NAME, BROKEN_LABEL = "Broken", b"bad \xff name", "bad \ufffd name"


def vxctl(home, *args, **kwargs):
    subprocess.run([VXCTL, "--home", home, *args], check=True, stdout=subprocess.DEVNULL, **kwargs)


def serve(home, *args):
    """Starts `vxctl serve` on a free port; the process and its address."""
    server = subprocess.Popen([VXCTL, "--home", home, "serve", "--listen", "127.0.0.1:0", *args],
                              stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip().rsplit(" ", 1)[-1]
    return server, url


def stop(server):
    server.terminate()
    server.wait(timeout=30)


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def check_tls(home):
    cert, key = os.path.join(home, "cert.pem"), os.path.join(home, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    server, url = serve(home, "--tls-cert", cert, "--tls-key", key)
    try:
        assert url.startswith("https://127.0.0.1:"), url
        context = ssl.create_default_context(cafile=cert)
        opener = urllib.request.build_opener(urllib.request.HTTPSHandler(context=context),
                                             NoRedirect())
        try:
            opener.open(url + "login", data=b"password=secret", timeout=60)
            raise AssertionError("the login did not redirect")
        except urllib.error.HTTPError as answer:
            assert answer.code == 303, answer.code
            cookie = answer.headers["Set-Cookie"]
        assert "; Secure" in cookie and "; HttpOnly" in cookie, cookie
    finally:
        stop(server)


def main():
    with tempfile.TemporaryDirectory() as home:
        for key, name in JOBS.items():
            vxctl(home, "reg", "set", ROOT + "\\TimedJobs\\" + key, "sJobName", name)
            vxctl(home, "reg", "set", ROOT + "\\TimedJobs\\" + key, "iCustomTimeType", "5")
        vxctl(home, "reg", "set", ROOT + "\\TimedJobs\\" + BROKEN_KEY, "sJobName", BROKEN_NAME)
        vxctl(home, "reg", "set", ROOT + "\\TimedJobs\\" + BROKEN_KEY, "iCustomTimeType", "5")
        job = ROOT + "\\TimedJobs\\Tricky"
        vxctl(home, "reg", "set", job, "sLastStartDate", "2026-03-01")
        vxctl(home, "reg", "set", job, "sLastStartTime", "01:02:03 pm")
        vxctl(home, "reg", "set", job, "sLastEndDate", "2026-03-01")
        vxctl(home, "reg", "set", job, "sLastEndTime", "01:02:09 pm")
        vxctl(home, "reg", "set", job, "bLastStartStatus", "0")
        vxctl(home, "reg", "set", ROOT + "\\TimedJobs\\Held", "iHold", "1")
        vxctl(home, "reg", "set", ROOT + "\\NT Service", "bServiceActive", "0")
        vxctl(home, "serve", "--set-password", input=b"secret\n", stderr=subprocess.DEVNULL)

        server, url = serve(home)
        try:
            assert url.startswith("http://127.0.0.1:"), url
            with urllib.request.urlopen(url + "metrics", timeout=60) as response:
                assert response.status == 200
                content_type = response.headers["Content-Type"]
                assert content_type.startswith("text/plain; version=0.0.4"), content_type
                text = response.read().decode("utf-8")
        finally:
            stop(server)
        check_tls(home)

    families = {f.name: f for f in text_string_to_metric_families(text)}
    for name in ["vantorix_service_up", "vantorix_jobs_today", "vantorix_job_last_result",
                 "vantorix_job_last_start_timestamp_seconds",
                 "vantorix_job_last_end_timestamp_seconds", "vantorix_job_held",
                 "vantorix_job_running", "vantorix_leader"]:
        assert name in families, (name, sorted(families))
        assert families[name].type == "gauge", (name, families[name].type)
    assert families["vantorix_service_up"].samples[0].value == 0
    # A home of its own: this machine alone, not leading while its service is down.
    leaders = [(s.labels["host"], s.value) for s in families["vantorix_leader"].samples]
    assert leaders == [(socket.gethostname(), 0)], leaders
    # The runs of all jobs: counters and a histogram the parser reads as such (no history yet: 0).
    # The parser names counter families without their _total suffix.
    assert families["vantorix_job_runs"].type == "counter", sorted(families)
    runs = {s.labels["result"]: s.value for s in families["vantorix_job_runs"].samples}
    assert runs["succeeded"] == 0 and runs["launch failed"] == 0, runs
    missed = {s.labels["reason"]: s.value for s in families["vantorix_job_missed"].samples}
    assert set(missed) >= {"service not running", "held", "concurrency limit"}, missed
    assert families["vantorix_job_duration_seconds"].type == "histogram"

    def by_job(family):
        return {s.labels["job"]: s.value for s in families[family].samples}

    held = by_job("vantorix_job_held")
    assert set(held) == set(JOBS.values()) | {BROKEN_LABEL}, held
    assert held["Held job"] == 1 and held["Plain"] == 0, held
    tricky = JOBS["Tricky"]
    assert by_job("vantorix_job_last_result") == {tricky: 0}, text
    start = time.mktime((2026, 3, 1, 13, 2, 3, 0, 0, -1))
    assert by_job("vantorix_job_last_start_timestamp_seconds") == {tricky: start}, text
    assert by_job("vantorix_job_last_end_timestamp_seconds") == {tricky: start + 6}, text
    print("metrics parsed: %d families, %d jobs" % (len(families), len(held)))


if __name__ == "__main__":
    main()
