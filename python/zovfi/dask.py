"""Identification spread over a Dask cluster.

    from dask.distributed import Client, LocalCluster
    import zovfi.dask

    with LocalCluster(n_workers=4) as cluster, Client(cluster):
        bag = zovfi.dask.identify(zovfi.dask.files("/srv/incoming"))
        bag.map(json.dumps).to_textfiles("/srv/answers/part-*.jsonl")

Each item of the bag is one path's answer as a dict, with the fields of the
command-line tool's JSON lines (zovfi.as_json): a path that cannot be read
gives its error and errno instead of failing the computation. The work runs
on whatever scheduler is in effect: a distributed Client when one is open.
"""

from __future__ import annotations

import json
import math
import os
from typing import Any, Iterable, List, Optional

import dask.bag as db

import zovfi

# Partitions when the caller names no count: a task costs the scheduler
# milliseconds, as much as a few hundred identifications, so about 2048 paths
# each; but at least 16 (or one per path), so that a modest list still
# reaches every worker of a small cluster.
PATHS_PER_PARTITION = 2048
MIN_PARTITIONS = 16


# Records files this worker process has loaded: a load lasts for the life of
# the process, so each worker loads each file once, before its first task.
_loaded_here: set = set()


def _load_once(records: Iterable[str]) -> None:
    for path in records:
        if path not in _loaded_here:
            zovfi.load_records(path)
            _loaded_here.add(path)


def _identify_partition(paths: Iterable[Any], flags: dict, records: tuple = ()) -> List[dict]:
    _load_once(records)
    bits = zovfi.flags_for(**flags)
    out = []
    for path in paths:
        try:
            out.append(zovfi.as_json(path, zovfi._from_path(path, bits)))
        except OSError as error:
            out.append(zovfi.as_json(path, error=error))
    return out


def identify(paths_or_bag: Any, npartitions: Optional[int] = None,
             records: Iterable[Any] = (), **flags: bool) -> db.Bag:
    """A bag of answers (dicts, as zovfi.as_json) for a sequence of paths or
    a bag of paths. records: records files each worker loads before it
    identifies (the paths must be readable there). Keyword flags as
    zovfi.identify: text, extended, uncompress, special."""
    zovfi.flags_for(**flags)  # refuse unknown flags here, not in a worker
    records = tuple(os.path.abspath(os.fsdecode(r)) for r in records)
    if isinstance(paths_or_bag, db.Bag):
        bag = paths_or_bag
    else:
        paths = list(paths_or_bag)
        if npartitions is None:
            npartitions = max(1, min(len(paths), MIN_PARTITIONS),
                              math.ceil(len(paths) / PATHS_PER_PARTITION))
        bag = db.from_sequence(paths, npartitions=npartitions)
    return bag.map_partitions(_identify_partition, flags, records)


def files(root: Any) -> List[str]:
    """The regular files under root, sorted, without following symbolic links."""
    found = []
    for top, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(top, name)
            if os.path.isfile(path) and not os.path.islink(path):
                found.append(path)
    return found


def scan(root: Any, out_dir: Any, npartitions: Optional[int] = None, records: Iterable[Any] = (),
         **flags: bool) -> List[str]:
    """Identifies every regular file under root and writes the answers as
    JSON lines, one file per partition, into out_dir. Answers the files
    written."""
    os.makedirs(out_dir, exist_ok=True)
    bag = identify(files(root), npartitions=npartitions, records=records, **flags)
    return bag.map(json.dumps).to_textfiles(os.path.join(os.fspath(out_dir), "part-*.jsonl"))
