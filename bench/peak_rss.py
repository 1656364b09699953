#!/usr/bin/env python3
"""Peak memory (RSS) of the program on one document: opening it in the window, --convert to
text and to RTF, and --print-to-pdf. Each run is a fresh process; its peak comes from the
kernel (wait4), the wall and CPU time beside it.

usage: peak_rss.py BRIMLOX FILE [--settle 2] [--limit 300]

The window runs on the offscreen platform (QT_QPA_PLATFORM=offscreen unless set) and is
ended (SIGTERM) once it has used no CPU for --settle seconds, i.e. it is open, laid out and
painted; --limit seconds is the most any run may take.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return None


def run(cmd, env, settle=None, limit=300.0):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    last_cpu, idle_since, ended = -1.0, None, False
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        now = time.monotonic()
        if now - start > limit:
            proc.send_signal(signal.SIGKILL)
            ended = True
        elif settle is not None:
            cpu = cpu_seconds(proc.pid)
            if cpu is not None and cpu != last_cpu:
                last_cpu, idle_since = cpu, now
            elif idle_since is not None and now - idle_since >= settle and now - start > 1.0:
                proc.send_signal(signal.SIGTERM)
                ended = True
        time.sleep(0.1)
    wall = time.monotonic() - start - (settle or 0)
    cpu = usage.ru_utime + usage.ru_stime
    ok = ended if settle is not None else os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0
    return usage.ru_maxrss / 1024.0, wall, cpu, ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("brimlox")
    ap.add_argument("file")
    ap.add_argument("--settle", type=float, default=2.0)
    ap.add_argument("--limit", type=float, default=300.0)
    args = ap.parse_args()
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    if not env["QT_QPA_PLATFORM"]:
        env["QT_QPA_PLATFORM"] = "offscreen"
    # The window checks spelling as it starts; that is measured elsewhere.
    env.setdefault("BRIMLOX_DICTIONARY_DIR", "/nonexistent")
    with tempfile.TemporaryDirectory() as tmp:
        steps = [
            ("window (open, laid out, painted)", [args.brimlox, args.file], args.settle),
            ("--convert to .txt", [args.brimlox, "--convert", args.file, os.path.join(tmp, "out.txt")], None),
            ("--convert to .rtf", [args.brimlox, "--convert", args.file, os.path.join(tmp, "out.rtf")], None),
            ("--print-to-pdf", [args.brimlox, "--print-to-pdf", args.file, os.path.join(tmp, "out.pdf")], None),
        ]
        print("%-34s %10s %9s %9s" % ("step", "peak RSS", "wall", "CPU"))
        for name, cmd, settle in steps:
            rss, wall, cpu, ok = run(cmd, env, settle, args.limit)
            print("%-34s %7.0f MB %8.1fs %8.1fs%s" % (name, rss, wall, cpu, "" if ok else "  (failed)"))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
