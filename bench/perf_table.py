#!/usr/bin/env python3
"""The game's performance goals side by side, from one run of the benchmark programs.

    python3 bench/perf_table.py [--build build/default] [--old-binary PATH] [--repeat N]

Runs bench_cargo, bench_run, bench_teardown, bench_core and bench_world of the build, and times mission 1
in the game's own window under Xvfb with Mesa's software renderer (LIBGL_ALWAYS_SOFTWARE) at 1280x720, at
quality 0 and 4; with --old-binary, also that binary's quality 0 in the same run (an earlier build of
timberhaul, for the comparison). Prints one table: each goal, what was measured, and whether it is met.
Needs xvfb-run for the window rows; without it they are left out.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = []


def row(goal, measured, met):
    ROWS.append((goal, measured, "-" if met is None else "yes" if met else "NO"))


def bench(build, program, pattern, repetitions=1):
    """Runs one benchmark program on the benchmarks matching `pattern`; their results by name. With several
    repetitions (in random order), the fastest of each: on a shared machine the slower runs measure the
    neighbours' load (runs of the same work vary by a quarter), the fastest one comes nearest the work."""
    exe = os.path.join(build, "bench", program)
    args = [exe, "--benchmark_filter=" + pattern, "--benchmark_format=json"]
    if repetitions > 1:
        args += [f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true"]
    out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"{program} failed (status {out.returncode})")
    results = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"{program}: {b['name']}: {b.get('error_message')}")
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        if name not in results or b["real_time"] < results[name]["real_time"]:
            results[name] = b
    return results


def ms(b):
    """A result's real time in milliseconds."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def cpu_ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["cpu_time"] * scale


def cargo(build, repetitions):
    r = bench(build, "bench_cargo", "BM_(Spilled|Heaped)Logs", repetitions)
    for kind in ("Spilled", "Heaped"):
        for logs, goal in ((15, 100), (120, 30)):
            b = r[f"BM_{kind}Logs/{logs}/iterations:1/real_time"]
            row(f"{logs} logs {kind.lower()}, headless: >= {goal}x real time", f"{b['x_real_time']:.0f}x",
                b["x_real_time"] >= goal)
            row(f"{logs} logs {kind.lower()}: asleep after 60 s", f"{b['asleep']:.0f} of {logs}",
                b["asleep"] == logs)
            row(f"{logs} logs {kind.lower()}: move of a sleeping log < 1 mm a step",
                f"{b['rest_move_mm']:.3f} mm", b["rest_move_mm"] < 1)
            row(f"{logs} logs {kind.lower()}: none below the ground after 60 s",
                f"deepest underside {b['below_ground_mm']:+.1f} mm", b["below_ground_mm"] <= 0)


def autopilot(build, repetitions):
    # Whole runs take a fraction of a second each: the fastest of a few, so that a moment's load on a
    # shared machine does not decide the ratio.
    r = bench(build, "bench_run", "BM_MissionByAutopilot", repetitions)
    for m in range(1, 6):
        on = r[f"BM_MissionByAutopilot/mission:{m}/occlusion:1/real_time"]["x_real_time"]
        off = r[f"BM_MissionByAutopilot/mission:{m}/occlusion:0/real_time"]["x_real_time"]
        row(f"mission {m} by autopilot, with/without the occlusion test: within 10 %",
            f"{on:.0f}x / {off:.0f}x real time ({on / off:.2f})", abs(on / off - 1) <= 0.1)
    r = bench(build, "bench_run", "BM_GameLogicPerFrame")
    for name, b in sorted(r.items()):
        m = name.split("/")[1]
        row(f"game logic a frame, mission {m}: < 25 us", f"{ms(b) * 1000:.1f} us", ms(b) * 1000 < 25)


def teardown(build, repetitions):
    r = bench(build, "bench_teardown", "BM_SceneTeardown/entities:(1000|8000)/", repetitions)
    for physics, what in ((0, "bare"), (1, "colliders"), (2, "bodies"), (3, "touching bodies")):
        small = ms(r[f"BM_SceneTeardown/entities:1000/physics:{physics}"])
        large = ms(r[f"BM_SceneTeardown/entities:8000/physics:{physics}"])
        row(f"scene teardown 8k / 1k entities ({what}): <= 10x",
            f"{large:.2f} / {small:.2f} ms ({large / small:.1f}x)", large / small <= 10)


def transforms(build):
    r = bench(build, "bench_core", "BM_DeepTransformRead")
    for kind in ("BM_DeepTransformRead", "BM_DeepTransformReadAfterRootMoved"):
        one, deep = ms(r[f"{kind}/1"]) * 1e6, ms(r[f"{kind}/64"]) * 1e6
        if "Moved" in kind:
            # Not a goal: after a move the chain's poses are worked out again, once.
            row("transform read depth 64 / depth 1, after the root moved (for comparison)",
                f"{deep:.1f} / {one:.1f} ns ({deep / one:.1f}x)", None)
        else:
            row("transform read depth 64 / depth 1: <= 10x", f"{deep:.1f} / {one:.1f} ns ({deep / one:.1f}x)",
                deep / one <= 10)


def trees(build):
    r = bench(build, "bench_world", "BM_CopyTreeList|BM_BlastOverAMillionTrees|BM_TreeWorkAtOneView")
    copy = ms(r["BM_CopyTreeList"])
    blast = r["BM_BlastOverAMillionTrees"]
    row("1,000,000-tree list replaced (a blast) within 2x a copy",
        f"{ms(blast):.1f} / {copy:.1f} ms ({ms(blast) / copy:.2f}x), extra memory "
        f"{blast['peakExtraMB']:.1f} MB", ms(blast) / copy <= 2)
    small = r["BM_TreeWorkAtOneView/10000/min_time:2.000"]
    large = r["BM_TreeWorkAtOneView/1000000/min_time:2.000"]
    ratio = cpu_ms(large) / cpu_ms(small)
    row("frame's tree work at one view, 1M trees / 10k trees: within 2x",
        f"{cpu_ms(large):.2f} / {cpu_ms(small):.2f} ms CPU ({ratio:.2f}x); trees looked at "
        f"{large['treesExamined']:.0f} / {small['treesExamined']:.0f}", ratio <= 2)


def window_frame_ms(binary, quality):
    """Milliseconds a frame of mission 1 standing at its start, in the game's window under Xvfb."""
    script = {"dt": 0.0166667, "seed": 1, "steps": [
        {"prefs": {"isCompCreated": 1, "isGiftGiven": 1, "QualityIndex": quality}},
        {"load": 0}, {"frames": 5}, {"load": 1}, {"frames": 60}, {"dump": []}, {"frames": 300},
        {"dump": ["prefs"]}]}
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "frames.json")
        with open(path, "w") as f:
            json.dump(script, f)
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy")
        proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "play", "--script",
                                 path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        stamps = []
        for line in proc.stdout:
            if line.startswith("{"):
                stamps.append((time.monotonic(), json.loads(line)))
        if proc.wait() != 0 or len(stamps) != 2:
            sys.exit(f"{binary}: the frame-time script failed")
    (t0, a), (t1, b) = stamps
    if b["prefs"].get("QualityIndex") != quality:
        sys.exit(f"{binary}: the quality level was not taken")
    return (t1 - t0) / (b["frame"] - a["frame"]) * 1000


def window(build, old, repeat):
    if not shutil.which("xvfb-run"):
        print("no xvfb-run: the window rows are left out", file=sys.stderr)
        return
    binary = os.path.join(build, "src", "app", "timberhaul")
    runs = {"q0": [], "q4": [], "old": []}
    # Interleaved, so that a machine busy for a while weighs on every column alike.
    for _ in range(repeat):
        runs["q0"].append(window_frame_ms(binary, 0))
        runs["q4"].append(window_frame_ms(binary, 4))
        if old:
            runs["old"].append(window_frame_ms(old, 0))
    q0, q4 = statistics.median(runs["q0"]), statistics.median(runs["q4"])
    row("software renderer, mission 1, 1280x720: level 4 >= 2x the frame time of level 0",
        f"{q4:.1f} / {q0:.1f} ms ({q4 / q0:.2f}x)", q4 / q0 >= 2)
    if old:
        before = statistics.median(runs["old"])
        row("software renderer: level 0 >= 2x faster than the previous binary's level 0",
            f"{before:.1f} / {q0:.1f} ms ({before / q0:.2f}x)", before / q0 >= 2)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default="build/default")
    p.add_argument("--old-binary", help="an earlier timberhaul for the level 0 comparison")
    p.add_argument("--repeat", type=int, default=5,
                   help="runs of the cargo, autopilot and teardown benchmarks (the fastest counts) and of each "
                        "window column (the median counts)")
    p.add_argument("--only", help="comma-separated parts: cargo,autopilot,teardown,transforms,trees,window")
    a = p.parse_args()
    parts = {"cargo": lambda: cargo(a.build, a.repeat), "autopilot": lambda: autopilot(a.build, a.repeat),
             "teardown": lambda: teardown(a.build, a.repeat), "transforms": lambda: transforms(a.build),
             "trees": lambda: trees(a.build), "window": lambda: window(a.build, a.old_binary, a.repeat)}
    for name in (a.only.split(",") if a.only else parts):
        print(f"running {name} ...", file=sys.stderr, flush=True)
        parts[name]()
    width = max(len(g) for g, _, _ in ROWS)
    mwidth = max(len(m) for _, m, _ in ROWS)
    print(f"{'goal'.ljust(width)}  {'measured'.ljust(mwidth)}  met")
    for goal, measured, met in ROWS:
        print(f"{goal.ljust(width)}  {measured.ljust(mwidth)}  {met}")


if __name__ == "__main__":
    main()
