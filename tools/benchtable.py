"""Prints the benchmark jobs of a goals table with their figures from Google Benchmark's JSON output.

    python3 tools/benchtable.py bench/goals.tsv <folder of <program>.json files>

A job is shown when its candidate and its floor both ran; the figures are the medians of the
repetitions in real time. A job may also have a limit in milliseconds that the candidate itself
must stay within, whatever its floor.
"""

import csv
import json
import re
import sys
from pathlib import Path

MILLISECONDS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}

# Google Benchmark appends the timing mode to the names of benchmarks that choose one.
TIMING_SUFFIX = re.compile(r"/(real_time|manual_time|process_time)$")


def medians(results_folder):
    """{program: {benchmark name: (median, unit)}}"""
    found = {}
    for path in Path(results_folder).glob("*.json"):
        figures = {}
        try:
            runs = json.loads(path.read_text()).get("benchmarks", [])
        except json.JSONDecodeError:
            runs = []  # a program whose benchmarks the filter left out writes no results
        for run in runs:
            if run.get("aggregate_name") == "median":
                figures[TIMING_SUFFIX.sub("", run["run_name"])] = (run["real_time"], run["time_unit"])
        found[path.stem] = figures
    return found


def jobs(goals_file):
    with open(goals_file, newline="", encoding="utf-8") as goals:
        for row in csv.reader(goals, delimiter="\t"):
            if row and not row[0].startswith("#"):
                program, job, candidate, floor, goal = row[:5]
                limit = float(row[5]) if len(row) > 5 and row[5] else None
                yield program, job, candidate, floor, float(goal), limit


def main():
    goals_file, results_folder = sys.argv[1:3]
    figures = medians(results_folder)
    rows = [("job", "candidate", "floor", "ratio", "goal", "")]
    for program, job, candidate, floor, goal, limit in jobs(goals_file):
        ran = figures.get(program, {})
        if candidate not in ran or floor not in ran:
            continue
        (candidate_time, unit), (floor_time, floor_unit) = ran[candidate], ran[floor]
        if unit != floor_unit:
            sys.exit(f"{program}: {candidate} and {floor} are timed in different units")
        ratio = candidate_time / floor_time
        met = ratio <= goal
        goal_text = f"≤ {goal:g}"
        if limit is not None:
            met = met and candidate_time * MILLISECONDS[unit] <= limit
            goal_text += f", ≤ {limit:g} ms"
        rows.append((job, f"{candidate_time:.2f} {unit}", f"{floor_time:.2f} {unit}", f"{ratio:.2f}",
                     goal_text, "met" if met else "missed"))
    if len(rows) == 1:
        print("No job of the goals table ran (a filter that leaves out its candidate or its floor).")
        return
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
