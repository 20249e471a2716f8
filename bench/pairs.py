#!/usr/bin/env python3
"""Runs a benchmark program with repeated, randomly interleaved runs and prints, for every
benchmark, min/median/max of its time and of the counters that matter for the pairs (ratio,
peak RSS, rewrites).

    bench/pairs.py build/plain/bench/data/data_files_bench [repetitions] [extra benchmark flags]
"""
import json
import statistics
import subprocess
import sys


def main():
    program = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    extra = sys.argv[3:]
    out = subprocess.run(
        [program, f"--benchmark_repetitions={reps}", "--benchmark_enable_random_interleaving=true",
         "--benchmark_format=json"] + extra,
        check=True, capture_output=True, text=True).stdout
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        runs.setdefault(b["run_name"], []).append(b)
    medians = {}
    skip = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit"}
    for name, items in runs.items():
        unit = items[0]["time_unit"]
        cols = [("time " + unit, [b["real_time"] for b in items])]
        keys = []
        for b in items:
            keys += [k for k in b if k not in keys]
        for key in keys:
            values = [b[key] for b in items if isinstance(b.get(key), (int, float))]
            if key not in skip and values:
                cols.append((key, values))
        medians[name.split("/")[0]] = statistics.median(cols[0][1])
        text = "  ".join(f"{k} {min(v):.4g}/{statistics.median(v):.4g}/{max(v):.4g}" for k, v in cols)
        print(f"{name:40s} n={len(items)}  {text}")
    # Ours over bare, of the median times (a first start is set against the load's bare read).
    for name, ours in medians.items():
        if not name.endswith("_Ours"):
            continue
        bare = name[:-5] + "_Bare"
        if bare not in medians and "FirstStart" in name:
            bare = name.replace("FirstStart", "Load")[:-5] + "_Bare"
        if bare in medians:
            print(f"{name[:-5]:40s} median ours/bare {ours / medians[bare]:.3f}")


if __name__ == "__main__":
    main()
