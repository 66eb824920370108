#!/usr/bin/env python3
"""The tool as a streaming filter: paths fed one at a time through a pipe each
get their answer before the next is sent, at one thread and at eight.
Usage: cli_stream_test.py PATH-TO-zovfi"""
import os
import select
import subprocess
import sys
import tempfile

# Guards against a hang only: an answer that never comes without more input.
GUARD_SECONDS = 30


def read_line(stream, buffered):
    while b"\n" not in buffered[0]:
        ready, _, _ = select.select([stream], [], [], GUARD_SECONDS)
        if not ready:
            return None
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            return None
        buffered[0] += chunk
    line, buffered[0] = buffered[0].split(b"\n", 1)
    return line.decode("utf-8", "surrogateescape")


def stream(tool, jobs, paths, extra):
    proc = subprocess.Popen([tool, "-b", "-j", str(jobs), *extra, "-f", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    buffered = [b""]
    answers = []
    try:
        for path in paths:
            proc.stdin.write(path.encode() + b"\n")
            proc.stdin.flush()
            line = read_line(proc.stdout, buffered)
            if line is None:
                return answers, f"no answer for {path!r} before the next path"
            answers.append(line)
        proc.stdin.close()
        rest = proc.stdout.read()
        if rest or buffered[0]:
            return answers, f"more output than paths: {rest!r}"
        if proc.wait() != 1:  # the blank line and the missing file
            return answers, f"exit status {proc.returncode}"
        return answers, None
    finally:
        proc.kill()
        proc.wait()


def main():
    tool = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as d:
        png = os.path.join(d, "a.png")
        with open(png, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n0000")
        gif = os.path.join(d, "b.gif")
        with open(gif, "wb") as f:
            f.write(b"GIF89a......")
        # The first file needs the containers module: at one thread it waits
        # for the module's load, which must not wait for more input.
        atom = os.path.join(d, "c.xml")
        with open(atom, "wb") as f:
            f.write(b'<?xml version="1.0"?><feed xmlns="http://www.w3.org/2005/Atom"></feed>\n')
        os.mkfifo(os.path.join(d, "fifo"))
        paths = [atom, png, gif, d, "", os.path.join(d, "missing"), os.path.join(d, "fifo")] * 4
        expected = subprocess.run([tool, "-b", "-j", "1", *paths], capture_output=True,
                                  text=True).stdout.splitlines()
        for jobs in (1, 8):
            for extra in ([], ["--json"]):
                got, error = stream(tool, jobs, paths, extra)
                if extra:
                    expected_now = subprocess.run([tool, "-b", "--json", *paths],
                                                  capture_output=True, text=True).stdout.splitlines()
                else:
                    expected_now = expected
                if error is None and got != expected_now:
                    error = f"answers differ from the same paths as arguments:\n{got}\n{expected_now}"
                if error:
                    print(f"FAIL: -j {jobs} {' '.join(extra)}: {error}")
                    failures += 1
    print(f"{4 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
