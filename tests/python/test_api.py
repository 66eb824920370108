"""The zovfi package: its calls, its errors, and its answers against the
command-line tool's on the same files."""

import errno
import io
import os
import pathlib
import threading

import pytest

import zovfi
from conftest import SAMPLES, same_answer, system_files, tool_answers

PNG = SAMPLES["image.png"]


def test_python_magic_shape(samples):
    assert zovfi.from_file(samples["image.png"]) == "PNG image"
    assert zovfi.from_file(samples["image.png"], mime=True) == "image/png"
    assert zovfi.from_buffer(PNG) == "PNG image"
    assert zovfi.from_buffer(PNG, mime=True) == "image/png"
    assert zovfi.from_file("/usr/share/common-licenses/GPL-3") == "Plain text"
    assert zovfi.from_file(samples["notes.txt"], text=False) == zovfi.describe(zovfi.ID_UNKNOWN).name


def test_identify_takes_paths_bytes_and_file_objects(samples):
    path = samples["image.png"]
    expected = zovfi.identify(path)
    assert expected.id == 1574 and expected.mime == "image/png" and "png" in expected.extensions
    assert isinstance(expected.extensions, tuple)
    with pytest.raises(dataclasses_frozen_error()):
        expected.id = 1  # frozen
    answers = {
        "pathlib": zovfi.identify(pathlib.Path(path)),
        "bytes": zovfi.identify(PNG, name=path),
        "bytearray": zovfi.identify(bytearray(PNG), name=path),
        "memoryview": zovfi.identify(memoryview(PNG), name=path),
        "BytesIO": zovfi.identify(io.BytesIO(PNG)),
    }
    with open(path, "rb") as f:
        f.seek(5)
        answers["file object"] = zovfi.identify(f)
        assert f.tell() == 5, "a regular file's position must not move"
        answers["descriptor"] = zovfi.identify(f.fileno())
    for how, answer in answers.items():
        assert answer == expected, how
    text = zovfi.identify(samples["notes.txt"])
    assert text.id == zovfi.ID_TEXT and text.basis == "text"
    assert zovfi.identify(samples["notes.txt"], extended=False).encoding is None
    with pytest.raises(TypeError):
        zovfi.identify(3.5)
    with pytest.raises(TypeError):
        zovfi.identify(PNG, colour=True)  # no such flag


def dataclasses_frozen_error():
    import dataclasses
    return dataclasses.FrozenInstanceError


def test_errors_raise_the_matching_oserror(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    cases = [
        (tmp_path / "missing", FileNotFoundError, errno.ENOENT),
        (tmp_path, IsADirectoryError, errno.EISDIR),
        (fifo, OSError, errno.EINVAL),
        ("/dev/null", OSError, errno.EINVAL),
    ]
    for path, kind, code in cases:
        for call in (zovfi.identify, zovfi.from_file):
            with pytest.raises(kind) as raised:
                call(path)
            assert raised.value.errno == code, path
            assert raised.value.filename == os.fspath(path)
    if os.geteuid() != 0:
        locked = tmp_path / "locked"
        locked.write_bytes(b"x")
        locked.chmod(0)
        with pytest.raises(PermissionError):
            zovfi.from_file(locked)
    read_end, write_end = os.pipe()
    os.close(write_end)
    with pytest.raises(OSError) as raised:
        zovfi.identify(read_end)
    assert raised.value.errno == errno.EINVAL
    os.close(read_end)

def test_load_records(tmp_path):
    if not hasattr(zovfi._zovfi, "load_records"):
        with pytest.raises(NotImplementedError, match="zovfi_load_records"):
            zovfi.load_records(tmp_path / "records")
        return
    with pytest.raises(FileNotFoundError):
        zovfi.load_records(tmp_path / "missing")
    bad = tmp_path / "bad.records"
    bad.write_text("this is not a record\n")
    with pytest.raises(ValueError, match=r"bad\.records:1:1: "):
        zovfi.load_records(bad)

    good = tmp_path / "python.records"
    good.write_text('format 6801 name="Python test drawing" mime="application/x-zovfi-python-test"'
                    ' label="zovfi-python-test" extensions="zpt"\n'
                    'record rewind \u00b7 "ZQPYTEST" \u21d2 6801\n', encoding="utf-8")
    data = b"ZQPYTEST and what follows\n"
    before = zovfi.identify(data)
    zovfi.load_records(good)
    loaded = zovfi.identify(data)
    assert (loaded.id, loaded.name, loaded.mime, loaded.label, loaded.extensions) == \
        (6801, "Python test drawing", "application/x-zovfi-python-test", "zovfi-python-test", ("zpt",))
    assert zovfi.identify(data, extended=False).id != 6801  # loaded records are extended answers
    assert before.id != 6801
    with pytest.raises(ValueError, match="loaded before"):  # nothing is loaded twice
        zovfi.load_records(good)


def fifo_readers(fifo):
    """How many descriptors of this process are open on the FIFO."""
    target = os.path.realpath(fifo)
    count = 0
    for fd in os.listdir("/proc/self/fd"):
        try:
            count += os.readlink(f"/proc/self/fd/{fd}") == target
        except OSError:
            pass
    return count


def test_special_files_are_read_only_when_asked_and_the_gil_is_released(tmp_path):
    # The identification of a FIFO reads until every writer has gone. The
    # last writer is closed here, in Python, while the identification waits
    # in its read: that can only happen if it let go of the GIL.
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    holder = os.open(fifo, os.O_RDWR)  # a writer, which keeps what is written
    os.write(holder, PNG)
    answer = {}
    thread = threading.Thread(target=lambda: answer.update(r=zovfi.identify(fifo, special=True)),
                              daemon=True)
    thread.start()
    for _ in range(6000):  # until the identification has the FIFO open
        if fifo_readers(fifo) > 1 or not thread.is_alive():
            break
        threading.Event().wait(0.01)
    os.close(holder)
    thread.join(120)
    assert not thread.is_alive(), "the identification held the GIL while it waited"
    assert answer["r"].id == 1574
    assert zovfi.identify("/dev/zero", special=True).id != 0


def test_formats_is_the_catalogue():
    catalogue = zovfi.formats()
    ids = [f.id for f in catalogue]
    assert ids == sorted(set(ids)) and len(ids) > 300
    by_id = {f.id: f for f in catalogue}
    assert by_id[1574].mime == "image/png" and "png" in by_id[1574].extensions
    assert by_id[zovfi.ID_TEXT].name == zovfi.describe(zovfi.ID_TEXT).name


def test_threads_identify_side_by_side_as_alone(samples):
    paths = list(samples.values()) + system_files(100)
    alone = [zovfi.identify(p) for p in paths]
    results = [None] * 4

    def run(k):
        results[k] = [zovfi.identify(p) for p in (paths[k:] + paths[:k])]

    threads = [threading.Thread(target=run, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(4):
        assert results[k] == alone[k:] + alone[:k]


@pytest.mark.parametrize("options,flags", [((), {}), (("--no-text",), {"text": False})])
def test_answers_match_the_tool(samples, tmp_path, options, flags):
    paths = list(samples.values()) + system_files(300) + [str(tmp_path / "missing")]
    theirs = tool_answers(paths, *options)
    differ = []
    for path in paths:
        try:
            ours = zovfi.as_json(path, zovfi.identify(path, **flags))
        except OSError as error:
            ours = zovfi.as_json(path, error=error)
        if not same_answer(ours, theirs[path]):
            differ.append((path, ours, theirs[path]))
    assert not differ, differ[:5]
    assert len([p for p in paths if os.path.isfile(p)]) > 200


def test_tool_as_a_streaming_filter_gives_one_line_per_path(samples, tmp_path):
    # The contract documented for Spark RDD.pipe and Hadoop streaming: one
    # JSON line per path, in input order, errors included.
    import json
    import subprocess
    from conftest import tool
    paths = [str(tmp_path / "missing")] + list(samples.values()) + [str(tmp_path), ""] \
        + system_files(40) + [str(tmp_path / "missing")]
    run = subprocess.run([tool(), "--files-from", "-", "--json"],
                         input="".join(p + "\n" for p in paths).encode(),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    assert run.returncode == 1  # some path could not be read
    lines = [json.loads(line) for line in run.stdout.decode().splitlines()]
    assert [line["path"] for line in lines] == paths
    assert "error" in lines[0] and "error" in lines[-1]
    assert "error" in lines[paths.index("")]  # a blank line keeps its place
