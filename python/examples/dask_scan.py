#!/usr/bin/env python3
"""Scans a tree on a dask.distributed cluster and writes one JSON line per
file (the command-line tool's fields) into a directory of part files.

    python3 dask_scan.py ROOT OUT_DIR [--workers N] [--scheduler ADDRESS]

Without --scheduler it starts a LocalCluster of N worker processes with one
thread each on this machine; with it, it uses that cluster, whose workers
need the zovfi package importable and the files at the same paths. Prints
the file count and the rate.
"""

import argparse
import json
import os
import time

from dask.distributed import Client, LocalCluster

import zovfi.dask


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("out_dir")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--partitions", type=int, default=None)
    parser.add_argument("--scheduler", default=None)
    args = parser.parse_args()

    if args.scheduler:
        cluster = None
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True)
        client = Client(cluster)
    try:
        paths = zovfi.dask.files(args.root)
        start = time.perf_counter()
        os.makedirs(args.out_dir, exist_ok=True)
        bag = zovfi.dask.identify(paths, npartitions=args.partitions)
        written = bag.map(json.dumps).to_textfiles(os.path.join(args.out_dir, "part-*.jsonl"))
        seconds = time.perf_counter() - start
        lines = 0
        for part in written:
            with open(part, encoding="utf-8") as f:
                lines += sum(1 for _ in f)
        print(f"{lines} files in {seconds:.2f} s: {lines / seconds:.0f} files/s")
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


if __name__ == "__main__":
    main()
