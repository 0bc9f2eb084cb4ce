#!/usr/bin/python3
"""Draws the benchmarks page's chart from the output of bench/figures.sh.

    /usr/bin/python3 bench/plot_figures.py figures.txt figures.png
"""
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

LIBRARIES = ["korvane", "pugixml", "tinyxml2", "libxml2"]
COLOURS = {"korvane": "#1f77b4", "pugixml": "#ff7f0e", "tinyxml2": "#2ca02c", "libxml2": "#d62728"}


def sections(text):
    parts, name = {}, None
    for line in text.splitlines():
        if line.startswith("=== "):
            name = line[4:].strip()
            parts[name] = []
        elif name is not None:
            parts[name].append(line)
    return parts


def parse_speeds(lines):
    """entries -> library -> MB/s, from the parse table (a column per library, '-' for none)."""
    header, speeds = None, {}
    for line in lines:
        words = line.split()
        if words[:2] == ["entries", "rounds"]:
            header = words[2:2 + len(LIBRARIES)]
        elif header and words and words[0].isdigit():
            speeds[int(words[0])] = {lib: float(v) for lib, v in zip(header, words[2:]) if v != "-"}
    return speeds


def write_speeds(lines):
    speeds = {}
    for line in lines:
        match = re.match(r"\s*(\d+) entries, \d+ rounds:(.*)", line)
        if match:
            pairs = re.findall(r"([a-z0-9]+) ([0-9.]+)", match.group(2))
            speeds[int(match.group(1))] = {lib: float(v) for lib, v in pairs if lib in LIBRARIES}
    return speeds


def cold_memory(lines):
    """entries -> library -> (peak MB, peak / file)."""
    memory = {}
    for line in lines:
        words = line.split()
        if len(words) == 6 and words[0].isdigit() and words[1] in LIBRARIES:
            memory.setdefault(int(words[0]), {})[words[1]] = (float(words[4]), float(words[5]))
    return memory


def bars(axis, data, title, ylabel):
    sizes = sorted(data)
    width = 0.8 / len(LIBRARIES)
    for i, lib in enumerate(LIBRARIES):
        xs = [s + (i - 1.5) * width for s in range(len(sizes))]
        ys = [data[size].get(lib, 0) for size in sizes]
        axis.bar(xs, ys, width, label=lib, color=COLOURS[lib])
    axis.set_xticks(range(len(sizes)))
    axis.set_xticklabels([f"10^{len(str(s)) - 1}" for s in sizes])
    axis.set_xlabel("entries")
    axis.set_ylabel(ylabel)
    axis.set_title(title)


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    parts = sections(text)
    figure, axes = plt.subplots(1, 3, figsize=(15, 4.5))
    bars(axes[0], parse_speeds(parts["parse"]), "Warm parse (MB/s, higher is better)", "MB/s")
    bars(axes[1], write_speeds(parts["write"]), "Warm write to memory (MB/s, higher is better)", "MB/s")
    memory = cold_memory(parts["cold load of a file"])
    bars(axes[2], {n: {lib: v[1] for lib, v in libs.items()} for n, libs in memory.items()},
         "Peak memory, loading a file (lower is better)", "peak memory / file size")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="upper center", ncol=len(LIBRARIES))
    figure.tight_layout(rect=(0, 0, 1, 0.92))
    figure.savefig(sys.argv[2], dpi=100)


if __name__ == "__main__":
    main()
