#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Turns ovk_bench's JSON output (--benchmark_format=json or --benchmark_out) into Markdown
# tables of the engine cells: ns per host sample and channel, with the ratios measured in the
# same repetition. With repetitions, the median of each figure is used.
#
#   ./build/bench/ovk_bench --benchmark_filter='^Engine/' --benchmark_format=json > run.json
#   bench/engine_table.py run.json
import json
import statistics
import sys
from collections import defaultdict

MODES = ["SteelClip", "OrvaneLift", "ClubHeat", "BassForge", "TapeAlloy"]
FACTORS = ["1x", "2x", "4x"]
SIGNALS = ["Noise", "Loud", "Decay"]


def load(path):
    with open(path) as f:
        data = json.load(f)
    cells = defaultdict(lambda: defaultdict(list))
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        parts = b["run_name"].split("/") if "run_name" in b else b["name"].split("/")
        if len(parts) < 4 or parts[0] != "Engine":
            continue
        key = tuple(parts[1:4])
        for counter in ("ns", "x_os", "x_1x", "x_tanh", "tanh_ns", "floor", "x_floor", "os_rest", "curves", "chain"):
            if counter in b:
                cells[key][counter].append(b[counter])
    return {k: {c: statistics.median(v) for c, v in d.items()} for k, d in cells.items()}


def main():
    cells = load(sys.argv[1])
    for signal in SIGNALS:
        if not any(k[0] == signal for k in cells):
            continue
        print(f"\n{signal}: ns per host sample and channel (x bare oversampling, x same mode at 1x, x floor, x std::tanh)\n")
        print("| mode | " + " | ".join(FACTORS) + " |")
        print("|---|" + "---|" * len(FACTORS))
        total = 0.0
        for mode in MODES:
            row = []
            for factor in FACTORS:
                c = cells.get((signal, mode, factor))
                if c is None:
                    row.append("-")
                    continue
                total += c["ns"]
                text = f"{c['ns']:.1f}"
                ratios = []
                if "x_os" in c:
                    ratios += [f"{c['x_os']:.1f} os", f"{c['x_1x']:.2f} 1x"]
                if "x_floor" in c:
                    ratios.append(f"{c['x_floor']:.2f} floor")
                ratios.append(f"{c['x_tanh']:.1f} tanh")
                row.append(text + " (" + ", ".join(ratios) + ")")
            print(f"| {mode} | " + " | ".join(row) + " |")
        tanh = statistics.median(c["tanh_ns"] for k, c in cells.items() if k[0] == signal)
        print(f"\nsum of the fifteen cells: {total:.0f} ns; std::tanh yardstick: {tanh:.2f} ns per sample")

        floors = [m for m in MODES if any("floor" in cells.get((signal, m, f), {}) for f in FACTORS)]
        if floors:
            print(f"\n{signal}: floor = oversampler and rest of the engine + tanh and atan + envelope chain, ns\n")
            print("| mode | " + " | ".join(FACTORS) + " |")
            print("|---|" + "---|" * len(FACTORS))
            for mode in floors:
                row = []
                for factor in FACTORS:
                    c = cells.get((signal, mode, factor), {})
                    row.append(f"{c['floor']:.1f} = {c['os_rest']:.1f} + {c['curves']:.1f} + {c['chain']:.1f}"
                               if "floor" in c else "-")
                print(f"| {mode} | " + " | ".join(row) + " |")

    if any(k[0] == "Decay" for k in cells) and any(k[0] == "Noise" for k in cells):
        print("\nDecay against Noise (ns ratio, 1 = no denormal penalty)\n")
        print("| mode | " + " | ".join(FACTORS) + " |")
        print("|---|" + "---|" * len(FACTORS))
        for mode in MODES:
            row = []
            for factor in FACTORS:
                d, n = cells.get(("Decay", mode, factor)), cells.get(("Noise", mode, factor))
                row.append(f"{d['ns'] / n['ns']:.2f}" if d and n else "-")
            print(f"| {mode} | " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
