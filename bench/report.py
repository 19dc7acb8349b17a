"""Prints bench.sh's figures as a table, or with --summary as "name value".

  report.py MD5_JSON RESULTS MACHINE [--summary]

MD5_JSON is Google Benchmark's output (medians of repetitions); RESULTS holds
bench.sh's other figures, one "name value..." line each.
"""
import json
import statistics
import sys

SIZES = {64: "64 B", 260: "260 B", 1 << 20: "1 MiB"}


def md5_times(path):
    """{(implementation, bytes): median CPU nanoseconds}"""
    with open(path, encoding="utf-8") as data:
        runs = json.load(data)["benchmarks"]
    times = {}
    for run in runs:
        if run.get("aggregate_name") == "median":
            name, size = run["run_name"].split("/")
            times[(name, int(size))] = run["cpu_time"]
    return times


def read_results(path):
    """({name: value, "lost": [lines of runs lost]}, {"wine": [(a ms, b ms)...], "wine_i686": [...],
    "firewall": [(answers ms, cannot answer ms)...], "restore_walk": [(already blocked ms,
    restore with nothing to delete ms)...], "restore_delete": [ms...], "window" and
    "window_start" and "window_floor": [(window ms, bare enumeration ms)...]}, {paths: (four at a time ms, one at a time ms)})"""
    values, pairs, selections = {"lost": []}, {"wine": [], "wine_i686": [], "firewall": [],
                                               "restore_walk": [], "restore_delete": [],
                                               "window": [], "window_start": [],
                                               "window_floor": []}, {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            name, *numbers = line.split()
            if name.endswith("_lost"):
                values["lost"].append(line.strip())
            elif name == "firewall_ms":
                pairs["firewall"].append(tuple(int(n) for n in numbers))
            elif name == "restore_walk_ms":
                pairs["restore_walk"].append(tuple(int(n) for n in numbers))
            elif name == "restore_delete_ms":
                pairs["restore_delete"].append(int(numbers[0]))
            elif name.endswith("_pair_us"):
                pairs[name[:-len("_pair_us")]].append(tuple(int(n) / 1000 for n in numbers))
            elif name == "selection_ms":
                selections[int(numbers[0])] = (int(numbers[1]), int(numbers[2]))
            elif name == "window_list_ms":
                pairs["window"].append((float(numbers[0]), float(numbers[1])))
            elif name == "window_start_ms":
                pairs["window_start"].append((float(numbers[0]), float(numbers[1])))
            elif name == "window_floor_ms":
                pairs["window_floor"].append((float(numbers[0]), float(numbers[1])))
            elif name == "window_answer_ms":
                values["window_answer_ms"] = int(numbers[0])
                values["window_answer_asks"] = int(numbers[1])
            elif name == "window_lookup_answer_ms":
                values["window_lookup_answer"] = (float(numbers[0]), float(numbers[1]),
                                                  int(numbers[2]), float(numbers[3]))
            else:
                values[name] = int(numbers[0])
    return values, pairs, selections


def print_wall_time(title, exe, pairs):
    if not pairs:
        print(f"Wall time of {exe} {title}: not measured (no 32-bit Wine, or this machine"
              " does not run 32-bit programs)\n")
        return
    vantorel = statistics.median(a for a, _ in pairs)
    baseline = statistics.median(b for _, b in pairs)
    print(f"Wall time of {exe} {title} ({len(pairs)} pairs, A B A B;"
          " netsh stand-in exits at once)")
    print(f"  Vantorel.exe block <path>        {vantorel:>8.1f} ms (median)")
    print(f"  CreateProcessW-only baseline     {baseline:>8.1f} ms (median)")
    print(f"  median of the pair ratios        {statistics.median(a / b for a, b in pairs):>8.3f}\n")


def print_window_pairs(label, pairs):
    """The window's medians beside the bare enumeration's, and of their ratios."""
    print(f"  {label:<33}{statistics.median(a for a, _ in pairs):>8.0f} ms (median)")
    print(f"  {'bare enumeration of the store':<33}"
          f"{statistics.median(b for _, b in pairs):>8.0f} ms (median)")
    print(f"  {'median of the pair ratios':<33}{statistics.median(a / b for a, b in pairs):>8.3f}")


def main():
    md5_path, results_path, machine = sys.argv[1:4]
    times = md5_times(md5_path)
    values, pairs, selections = read_results(results_path)
    ratio = {size: times[("OpenSslMd5", size)] / times[("Ours", size)] for size in SIZES}
    evp = {size: times[("OpenSslEvp", size)] / times[("Ours", size)] for size in SIZES}
    wine_ratio = statistics.median(a / b for a, b in pairs["wine"])
    i686 = pairs["wine_i686"]
    i686_ratio = f"{statistics.median(a / b for a, b in i686):.3f}" if i686 else "unmeasured"
    summary = {
        "md5_1mib_vs_openssl": f"{ratio[1 << 20]:.3f}",
        "md5_path_vs_openssl": f"{min(ratio[64], ratio[260]):.3f}",
        "run_instructions": values["run_instructions"],
        "run_vs_baseline_wine": f"{wine_ratio:.3f}",
        "run_vs_baseline_wine_i686": i686_ratio,
        "wine_i686_mode": "emulated" if values.get("wine_i686_emulated") else "native",
        "exe_bytes": values["exe_bytes"],
    }
    for size, (product, one) in selections.items():
        summary[f"selection_{size}_vs_one_at_a_time"] = f"{product / one:.3f}"
    if pairs["firewall"]:
        summary["selection_150_firewall_10000_vs_cannot_answer"] = \
            f"{statistics.median(a / b for a, b in pairs['firewall']):.3f}"
    walk, deleted = pairs["restore_walk"], pairs["restore_delete"]
    if walk:
        summary["selection_300_already_blocked_ms"] = f"{statistics.median(a for a, _ in walk):.0f}"
        summary["selection_300_restore_nothing_to_delete_ms"] = \
            f"{statistics.median(b for _, b in walk):.0f}"
        summary["selection_300_restore_vs_already_blocked"] = \
            f"{statistics.median(b / a for a, b in walk):.3f}"
    if deleted:
        summary["selection_300_restore_300_deleted_ms"] = f"{statistics.median(deleted):.0f}"
    window = pairs["window"]
    if window:
        summary["window_list_vs_bare_enumeration"] = \
            f"{statistics.median(a / b for a, b in window):.3f}"
        summary["window_longest_answer_ms"] = values["window_answer_ms"]
    if "window_lookup_answer" in values:
        longest, median, _, _ = values["window_lookup_answer"]
        summary["window_lookup_longest_answer_ms"] = f"{longest:.1f}"
        summary["window_lookup_median_answer_ms"] = f"{median:.1f}"
    if pairs["window_floor"]:
        summary["window_floor_vs_bare_enumeration"] = \
            f"{statistics.median(a / b for a, b in pairs['window_floor']):.3f}"
    if pairs["window_start"]:
        summary["window_start_vs_bare_enumeration"] = \
            f"{statistics.median(a / b for a, b in pairs['window_start']):.3f}"
    summary["lost_runs"] = len(values["lost"])
    if "--summary" in sys.argv[4:]:
        for name, value in summary.items():
            print(name, value)
        return

    print(f"Vantorel benchmarks on {machine}\n")
    print("MD5, in-process (median CPU time of 9 repetitions in random order;"
          " ratio > 1: ours is faster)")
    print(f"  {'input':<7}{'ours':>12}{'OpenSSL MD5()':>16}{'ratio':>8}"
          f"{'EVP_Digest':>14}{'ratio':>8}")
    for size, label in SIZES.items():
        ours, one_shot, digest = (times[(n, size)] for n in ("Ours", "OpenSslMd5", "OpenSslEvp"))
        print(f"  {label:<7}{ours:>9.0f} ns{one_shot:>13.0f} ns{ratio[size]:>8.3f}"
              f"{digest:>11.0f} ns{evp[size]:>8.3f}")
    mib_per_s = (1 << 20) / (times[("Ours", 1 << 20)] * 1e-9) / (1 << 20)
    print(f"  ours on 1 MiB: {mib_per_s:.0f} MiB/s\n")

    floor = values["md5_40_instructions"]
    print("One run of RunCommand, block <40-byte path> (callgrind, instructions)")
    print(f"  whole run                        {values['run_instructions']:>8}")
    print(f"  floor: Md5OfBytes of the path    {floor:>8}  (one compression)")
    print(f"  run / floor                      {values['run_instructions'] / floor:>8.1f}\n")

    print_wall_time("under wine64", "out/x64/Vantorel.exe", pairs["wine"])
    if values.get("wine_i686_emulated"):
        print_wall_time("in 32-bit Wine under emulation (qemu-i386)", "out/Vantorel.exe", i686)
    else:
        print_wall_time("under WoW64 (wine64, 32-bit DLLs), natively", "out/Vantorel.exe", i686)

    print(f"Size of out/Vantorel.exe: {values['exe_bytes']} bytes; what a map of the same "
          f"build ({values['size_file']} bytes) shows:")
    parts = (("our code", "size_code_ours"),
             ("C++ runtime (libstdc++, libgcc, unwind tables)", "size_cxx_runtime"),
             ("C runtime, start-up, import tables", "size_c_runtime"),
             ("resources (icons, manifest, version)", "size_resources"),
             ("headers, relocations, padding", "size_rest"))
    for label, key in parts:
        print(f"  {label:<48}{values[key]:>8}")
    if selections:
        print("\nSelections under wine64, worker start to box closed (netsh stand-in takes 250 ms;"
              " goal for 150 paths: at most 0.35)")
        print(f"  {'paths':<7}{'4 at a time':>14}{'1 at a time':>14}{'ratio':>8}")
        for size, (product, one) in selections.items():
            print(f"  {size:<7}{product / 1000:>12.1f} s{one / 1000:>12.1f} s{product / one:>8.3f}")
    if pairs["firewall"]:
        print("\n150 programs blocked against the firewall double's 10,000 rules, worker start to"
              " box closed (netsh stand-in takes 250 ms; goal: at most 1.1)")
        print(f"  {'firewall answers':>18}{'cannot answer':>16}{'ratio':>8}")
        for answers, cannot in pairs["firewall"]:
            print(f"  {answers / 1000:>16.1f} s{cannot / 1000:>14.1f} s{answers / cannot:>8.3f}")
    if walk or deleted:
        print("\n300 programs against the firewall double's 10,000 rules, worker start to box"
              " closed (netsh stand-in takes no time)")
    if walk:
        print("  blocked where all 300 are already blocked, beside restored where none has a rule"
              " (no netsh in either)")
        print(f"  {'already blocked':>18}{'restore, none':>16}{'ratio':>8}")
        for blocked, restore in walk:
            print(f"  {blocked:>15} ms{restore:>13} ms{restore / blocked:>8.3f}")
    if deleted:
        print("  restored where all 300 are blocked (300 netsh deletes):"
              f" {', '.join(f'{ms} ms' for ms in deleted)}")
    if window:
        print("\nThe window under wine64, 10,000 rules in the firewall double, 1,000 of them"
              f" Vantorel's ({len(window)} pairs, A B A B; goal: at most 1.5)")
        print_window_pairs("start to full list", window)
        print(f"  longest answer while it filled   {values['window_answer_ms']:>8} ms"
              f" ({values['window_answer_asks']} asks)")
    if "window_lookup_answer" in values:
        longest, median, asks, took = values["window_lookup_answer"]
        print("  while the icons and descriptions of the files there were looked up"
              f" ({took:.0f} ms from the full list; {asks} asks; goal: within 100 ms)")
        print(f"  longest answer of the list       {longest:>8.1f} ms")
        print(f"  median answer of the list        {median:>8.1f} ms")
    floor = pairs["window_floor"]
    if floor:
        print("  the floor: a window like it with 1,000 rows it makes up, from its start until"
              f" its status line says they are there ({len(floor)} pairs)")
        print_window_pairs("floor, start to full list", floor)
    start = pairs["window_start"]
    if start:
        print(f"\nThe same with 10 rules, one of them Vantorel's: the window's own start ({len(start)} pairs)")
        print_window_pairs("start to its one row", start)
    if values["lost"]:
        print("\nRuns lost (not timed; the next was taken):")
        for lost in values["lost"]:
            print(f"  {lost}")
    print("\nSummary")
    for name, value in summary.items():
        print(f"  {name} {value}")


if __name__ == "__main__":
    main()
