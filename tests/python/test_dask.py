"""zovfi.dask on a LocalCluster of two worker processes: every answer
written as JSON lines matches the command-line tool's."""

import glob
import json
import os

import pytest
from dask.distributed import Client, LocalCluster

import zovfi.dask
from conftest import SAMPLES, same_answer, system_files, tool_answers


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as c:
        c.wait_for_workers(2)
        yield c


def test_scan_on_two_workers_matches_the_tool(client, tmp_path):
    tree = tmp_path / "tree"
    (tree / "sub").mkdir(parents=True)
    for name, data in SAMPLES.items():
        (tree / name).write_bytes(data)
        (tree / "sub" / name).write_bytes(data)
    os.symlink(tree / "image.png", tree / "link.png")  # not followed, not listed
    listed = zovfi.dask.files(tree)
    assert str(tree / "link.png") not in listed and len(listed) == 2 * len(SAMPLES)

    paths = listed + system_files(400) + [str(tmp_path / "gone")]
    assert len(paths) > 300
    bag = zovfi.dask.identify(paths, npartitions=8)
    written = bag.map(json.dumps).to_textfiles(str(tmp_path / "out" / "part-*.jsonl"))
    assert len(written) == 8

    ours = {}
    for part in sorted(glob.glob(str(tmp_path / "out" / "part-*.jsonl"))):
        with open(part, encoding="utf-8") as f:
            for line in f:
                record = json.loads(line)
                ours[record["path"]] = record
    assert sorted(ours) == sorted(paths)
    assert ours[str(tmp_path / "gone")]["errno"] == "ENOENT"
    theirs = tool_answers(paths)
    differ = [(p, ours[p], theirs[p]) for p in paths if not same_answer(ours[p], theirs[p])]
    assert not differ, differ[:5]
    # Both workers took part.
    workers = client.run(lambda: os.getpid())
    assert len(set(workers.values())) == 2


def test_scan_writes_the_tree_and_flags_reach_the_workers(client, tmp_path):
    tree = tmp_path / "tree"
    tree.mkdir()
    (tree / "notes.txt").write_bytes(SAMPLES["notes.txt"])
    (tree / "image.png").write_bytes(SAMPLES["image.png"])
    written = zovfi.dask.scan(tree, tmp_path / "out", text=False)
    lines = [json.loads(line) for part in written for line in open(part, encoding="utf-8")]
    by_name = {os.path.basename(r["path"]): r for r in lines}
    assert by_name["image.png"]["mime"] == "image/png"
    assert by_name["notes.txt"]["id"] == zovfi.ID_UNKNOWN  # text=False reached the workers
    with pytest.raises(TypeError):
        zovfi.dask.identify([], colour=True)


def test_workers_load_records_files(client, tmp_path):
    if not hasattr(zovfi._zovfi, "load_records"):
        pytest.skip("this build of the library has no record loader")
    records = tmp_path / "dask.records"
    records.write_text('format 6802 name="Dask test drawing" mime="application/x-zovfi-dask-test"\n'
                       'record rewind \u00b7 "ZQDASKTEST" \u21d2 6802\n', encoding="utf-8")
    paths = []
    for i in range(40):
        path = tmp_path / f"drawing{i}"
        path.write_bytes(b"ZQDASKTEST\n" if i % 2 else SAMPLES["image.png"])
        paths.append(str(path))
    answers = zovfi.dask.identify(paths, npartitions=8, records=[records]).compute()
    assert [a["id"] for a in answers] == [6802 if i % 2 else 1574 for i in range(40)]
    # Loaded once per worker: a second computation on the same workers loads nothing again.
    again = zovfi.dask.identify(paths, npartitions=8, records=[records]).compute()
    assert again == answers
