"""Shared helpers of the Python package's tests: the tool of the same build
(ZOVFI_TOOL, set by CTest) as the reference, and files to compare on."""

import json
import os
import subprocess

import pytest

# Files of this machine: what every Debian system has, and what the packages
# of scripts/setup.sh bring (headers, Python modules), so that a minimal
# system without documentation still has hundreds.
SYSTEM_ROOTS = ["/usr/share/common-licenses", "/usr/share/doc", "/usr/share/icons",
                "/usr/share/pixmaps", "/usr/share/mime", "/usr/share/man/man1",
                "/usr/share/zoneinfo", "/usr/include", "/usr/lib/python3/dist-packages/dask",
                "/usr/lib/python3/dist-packages/distributed"]

SAMPLES = {
    "image.png": b"\x89PNG\r\n\x1a\n" + bytes(24),
    "anim.gif": b"GIF89a" + bytes(10),
    "doc.pdf": b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n",
    "notes.txt": b"Plain words on a line, and more plain words on the next one.\n" * 4,
    "latin.txt": "caf\u00e9 cr\u00e8me br\u00fbl\u00e9e, na\u00efve fa\u00e7ade\n".encode() * 4,
    "empty": b"",
    "zeros.bin": bytes(5000),
    "archive.gz": b"\x1f\x8b\x08\x00" + bytes(20),
    "page.html": b"<!DOCTYPE html>\n<html><head><title>t</title></head><body>x</body></html>\n",
}


def tool() -> str:
    path = os.environ.get("ZOVFI_TOOL")
    if not path:
        pytest.fail("ZOVFI_TOOL names no tool: run the tests through CTest")
    return path


def tool_answers(paths, *options):
    """The tool's JSON line for each path, by path, from one run."""
    listing = "".join(p + "\n" for p in paths)
    run = subprocess.run([tool(), "--json", *options, "--files-from", "-"], input=listing.encode(),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    answers = {}
    for line in run.stdout.decode().splitlines():
        record = json.loads(line)
        answers[record["path"]] = record
    assert set(answers) == set(paths), "the tool left out some paths"
    return answers


def system_files(limit):
    """Up to limit readable regular files from SYSTEM_ROOTS, the same on
    every run of one machine: evenly spaced over all of them, sorted."""
    found = []
    for root in SYSTEM_ROOTS:
        for top, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(top, name)
                if "\n" not in path and os.path.isfile(path) and not os.path.islink(path) \
                        and os.access(path, os.R_OK):
                    found.append(path)
    step = max(1, len(found) // limit)
    return found[::step][:limit]


def same_answer(ours, theirs):
    """The fields both give agree (the tool's lines may carry more)."""
    if "error" in theirs:
        return "error" in ours
    if "id" not in theirs:  # named by the tool from what it is, not its bytes ("empty")
        return ours.get("name") == theirs.get("name")
    keys = ["id", "name", "mime"] + [k for k in ("label", "puid", "basis", "encoding", "extensions")
                                     if k in theirs]
    return all(ours.get(k) == theirs[k] for k in keys)


@pytest.fixture
def samples(tmp_path):
    paths = {}
    for name, data in SAMPLES.items():
        path = tmp_path / name
        path.write_bytes(data)
        paths[name] = str(path)
    return paths
