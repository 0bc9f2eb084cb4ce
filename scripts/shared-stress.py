#!/usr/bin/env python3
"""Several processes on one shared settings file, under stress. Drives the roles of shared_stress
(tests/xmlstorage/stress/SharedStress.cpp) through four scenarios and exits non-zero on any
violation:

  1 writers  N writers each make F Flushes of values of their own and I Transactions on one
             counter, while a reader reads the file over and over; R rounds. Every round: no
             value lost, the counter exactly N*I, no read that fails to parse or is not one
             commit's result, no failed writer.
  2 kills    writers commit without end while random ones are killed (SIGKILL) and started
             again; now and then all at once. After every kill the file parses and is one
             commit's result; every acknowledged commit survives; no operation of a survivor
             lasts longer than its lock timeout allows, and a timeout error comes only after
             the wait really exceeded it; no temporary file stays once the survivors finish.
  3 stall    a holder is stopped (SIGSTOP) inside a Transaction; another writer's Flush raises
             the timeout error within 20% of its lock timeout, the file stays as it was, and the
             writer's pending changes stay and commit once the holder goes on.
  4 events   a waiter (WaitForChange, OnExternalChange) hears every one of the commits another
             process makes, path by path: each changed path once, nothing else, none of its own
             writes; the 95th percentile from the commit to the event stays under 200 ms.

Every process has a watchdog, every wait a time limit. Scenarios 2 to 4 send signals and are for
POSIX hosts; --windows runs scenario 1 with the Windows program under Wine.
"""
import argparse
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

FORMS = {
    "short": dict(writers=8, flushes=40, increments=20, rounds=2, kills=60, kill_timeout=2000,
                  stall_reps=2, stall_timeout=500, events=200),
    "full": dict(writers=8, flushes=500, increments=250, rounds=20, kills=200, kill_timeout=2000,
                 stall_reps=5, stall_timeout=1000, events=1000),
}
# Under Wine every process start costs the better part of a second and a commit several times
# what it costs here: CI's short run there has fewer writers.
WINDOWS_SHORT = dict(writers=4, flushes=40, increments=20, rounds=2)
WINDOW = 64            # value slots per writer in the kill run, so that the file stays small
MASS_KILL_EVERY = 30   # every so many kill events kills all writers at once
TMP_NAME = re.compile(r"^\.settings\.xml\.[^.]{8}\.tmp$")


class Run:
    def __init__(self, args):
        self.args = args
        self.program = os.path.abspath(args.program)
        self.work = os.path.abspath(args.work)
        self.violations = []
        self.procs = []

    # ---- processes ----------------------------------------------------------------------------
    def command(self, role, *options, deadline_s):
        base = ["wine", self.program] if self.args.windows else [self.program]
        return base + [role, "--file", "settings.xml"] + [str(o) for o in options] + \
            ["--deadline-ms", str(int(deadline_s * 1000))]

    def start(self, role, *options, deadline_s, piped=False):
        proc = subprocess.Popen(self.command(role, *options, deadline_s=deadline_s), cwd=self.work,
                                stdin=subprocess.PIPE if piped else subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=None, text=True, bufsize=1)
        proc.lines = queue.Queue()
        threading.Thread(target=self._pump, args=(proc,), daemon=True).start()
        self.procs.append(proc)
        return proc

    @staticmethod
    def _pump(proc):
        for line in proc.stdout:
            proc.lines.put(line.rstrip("\r\n"))
        proc.lines.put(None)

    def line(self, proc, timeout_s, what):
        try:
            line = proc.lines.get(timeout=timeout_s)
        except queue.Empty:
            raise Stuck(f"no answer from {what} within {timeout_s} s")
        if line is None:
            raise Stuck(f"{what} ended (exit code {proc.wait()})")
        return line

    def ask(self, proc, command, what, timeout_s=30):
        proc.stdin.write(command + "\n")
        proc.stdin.flush()
        return self.line(proc, timeout_s, what)

    def finish(self, proc, timeout_s, what):
        try:
            return proc.wait(timeout=timeout_s)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            self.fail(f"{what} did not end within {timeout_s} s and was killed")
            return None

    def end_all(self):
        for proc in self.procs:
            if proc.poll() is None:
                try:
                    os.kill(proc.pid, signal.SIGCONT)
                except (OSError, AttributeError):
                    pass
                proc.kill()
                proc.wait()

    def check(self, window=None):
        options = ["--window", window] if window else []
        out = subprocess.run(self.command("check", *options, deadline_s=60), cwd=self.work,
                             stdout=subprocess.PIPE, text=True, timeout=90)
        text = out.stdout.strip()
        state = None
        if out.returncode == 0:
            state = {}
            match = re.search(r"counter=(-?\d+) writers=(\S*)", text)
            state["counter"] = int(match.group(1))
            state["writers"] = {}
            for entry in filter(None, match.group(2).split(",")):
                wid, last, inc, values = (int(x) for x in entry.split(":"))
                state["writers"][wid] = dict(last=last, inc=inc, values=values)
        return state, text

    # ---- files --------------------------------------------------------------------------------
    def fresh(self, name):
        self.work = os.path.join(os.path.abspath(self.args.work), name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    def path(self, name):
        return os.path.join(self.work, name)

    def leftovers(self):
        return sorted(n for n in os.listdir(self.work) if TMP_NAME.match(n))

    def fail(self, text):
        self.violations.append(text)
        print(f"  VIOLATION: {text}", flush=True)


class Stuck(Exception):
    pass


def figures(values_ms):
    if not values_ms:
        return "none"
    values = sorted(values_ms)
    pick = lambda q: values[min(len(values) - 1, int(q * len(values)))]
    return (f"n={len(values)} min {values[0]:.1f} median {pick(0.5):.1f} p95 {pick(0.95):.1f} "
            f"max {values[-1]:.1f} ms")


def read_log(path):
    """The operations of one writer's log: (kind, index, ms or None, error or None), and the last line."""
    ops, last = [], ""
    with open(path) as log:
        for line in log:
            line = line.rstrip("\n")
            if not line:
                continue
            last = line
            parts = line.split(" ", 5)
            if parts[0] == "e":
                error = None if parts[4] == "ok" else parts[5] if len(parts) > 5 else "?"
                ops.append((parts[1], int(parts[2]), int(parts[3]) / 1e6, error))
    return ops, last


# ---- 1: many writers --------------------------------------------------------------------------
def scenario_writers(run, form):
    n, f, i, rounds = form["writers"], form["flushes"], form["increments"], form["rounds"]
    deadline = run.args.round_deadline
    reader = "no reader" if run.args.reader == "none" else \
        f"a reader alongside ({run.args.reader}, pausing {run.args.reader_pause_ms} ms)"
    print(f"=== 1 writers: {n} writers x ({f} Flushes + {i} Transactions), {reader}, {rounds} rounds, "
          f"lock timeout 20000 ms", flush=True)
    flush_ms, tx_ms, round_s = [], [], []
    reads = unreadable = 0
    for r in range(rounds):
        run.fresh("writers")
        started = time.monotonic()
        reader = None
        if run.args.reader != "none":
            reader = run.start("reader", "--stop", "stop", "--way", run.args.reader,
                               "--pause-ms", run.args.reader_pause_ms, deadline_s=deadline + 60)
        writers = [run.start("writer", "--id", w, "--timeout", 20000, "--flushes", f, "--increments", i,
                             "--log", f"w{w}.log", deadline_s=deadline) for w in range(n)]
        codes = [run.finish(p, deadline + 30, f"writer {w}") for w, p in enumerate(writers)]
        took = time.monotonic() - started
        round_s.append(took)
        open(run.path("stop"), "w").close()
        summary = []
        if reader is not None:
            run.finish(reader, 60, "the reader")
            summary = [l for l in iter_lines(reader) if l.startswith("reader ")]
        fields = dict(kv.split("=") for kv in summary[0].split()[1:]) if summary else {}
        reads += int(fields.get("loads", 0)) + int(fields.get("raw", 0))
        unreadable += int(fields.get("unreadable", 0))
        failed = [w for w, c in enumerate(codes) if c != 0]
        # What each writer was told is committed: its Flushes up to acked_last, acked_tx Transactions.
        acked_last, acked_tx, timeouts = {}, {}, 0
        for w in range(n):
            acked_last[w], acked_tx[w] = -1, 0
            if not os.path.exists(run.path(f"w{w}.log")):
                continue
            for kind, j, ms, error in read_log(run.path(f"w{w}.log"))[0]:
                if error is None:
                    (flush_ms if kind == "F" else tx_ms).append(ms)
                    if kind == "F":
                        acked_last[w] = max(acked_last[w], j)
                    else:
                        acked_tx[w] += 1
                elif error.startswith("EQuilAppStorageError ") and "held its lock" in error:
                    timeouts += 1
        state, text = run.check()
        lost = unwritten = 0
        if state is None:
            run.fail(f"round {r + 1}: the file does not check: {text}")
        else:
            for w in range(n):
                got = state["writers"].get(w, dict(last=-1, inc=0, values=0))
                lost += max(0, acked_last[w] - got["last"]) + max(0, acked_tx[w] - got["inc"])
                unwritten += f - got["values"]
                if got["last"] != f - 1 or got["values"] != f or got["inc"] != i:
                    run.fail(f"round {r + 1}: writer {w} left Last={got['last']} values={got['values']} "
                             f"Inc={got['inc']}, expected {f - 1}, {f}, {i}")
            if state["counter"] != n * i:
                run.fail(f"round {r + 1}: counter {state['counter']}, expected {n * i}")
        if lost:
            run.fail(f"round {r + 1}: {lost} acknowledged commits are missing from the file")
        if failed:
            run.fail(f"round {r + 1}: writers {failed} failed (exit codes {[codes[w] for w in failed]}; "
                     f"lock timeouts {timeouts})")
        if reader is not None and reader.returncode != 0:
            run.fail(f"round {r + 1}: the reader found faults: {summary[0] if summary else 'no summary'}")
        print(f"round {r + 1}: {took:.1f} s, counter {state['counter'] if state else '?'} of {n * i}, "
              f"acknowledged commits lost {lost}, values never written {unwritten}, failed writers {len(failed)} "
              f"(lock timeouts {timeouts}), reads {fields.get('loads', '?')}+"
              f"{fields.get('raw', '?')} unreadable {fields.get('unreadable', '?')} "
              f"inconsistent {fields.get('inconsistent', '?')}", flush=True)
    print(f"writers: rounds {figures([s * 1000 for s in round_s])}")
    print(f"writers: Flush {figures(flush_ms)}")
    print(f"writers: Transaction {figures(tx_ms)}")
    print(f"writers: the reader read the file {reads} times, unreadable {unreadable}")


def iter_lines(proc):
    while True:
        try:
            line = proc.lines.get(timeout=5)
        except queue.Empty:
            return
        if line is None:
            return
        yield line


# ---- 2: kills ---------------------------------------------------------------------------------
def scenario_kills(run, form):
    n, goal, timeout = form["writers"], form["kills"], form["kill_timeout"]
    slack = max(500, timeout // 4)
    print(f"=== 2 kills: {n} writers commit without end, {goal} SIGKILLs (all at once every "
          f"{MASS_KILL_EVERY}th time), lock timeout {timeout} ms", flush=True)
    run.fresh("kills")
    deadline = run.args.scenario_deadline
    incarnations = {w: 0 for w in range(n)}
    procs = {}
    logs = {w: [] for w in range(n)}

    def spawn(w):
        incarnations[w] += 1
        log = f"w{w}.{incarnations[w]}.log"
        logs[w].append(log)
        procs[w] = run.start("writer", "--id", w, "--timeout", timeout, "--flushes", 10 ** 9,
                             "--increments", 5 * 10 ** 8, "--window", WINDOW, "--stop", "stop", "--tail", 2,
                             "--keep-going", "--log", log, deadline_s=deadline)

    for w in range(n):
        spawn(w)
    started = time.monotonic()
    kills = events = checks = mass = holding = with_tmp = 0
    seen_tmp = set()
    left_by_mass = set()
    rng = random.Random(run.args.seed)
    while kills < goal:
        if time.monotonic() - started > deadline:
            run.fail(f"only {kills} kills within {deadline} s")
            break
        time.sleep(rng.uniform(0.005, 0.12))
        events += 1
        if events % MASS_KILL_EVERY == 0:
            victims = list(range(n))
        else:
            # Every other kill goes to the lock's holder, if one holds it now: the commit itself.
            holders = [w for w in range(n) if rng.random() < 0.5 and holds_lock(procs[w].pid)]
            victims = [holders[0] if holders else rng.randrange(n)]
        for w in victims:
            proc = procs[w]
            if proc.poll() is not None:
                run.fail(f"writer {w} ({logs[w][-1]}) ended by itself with exit code {proc.returncode}")
            else:
                # Stopped first, so that what it holds at the moment of its death can be seen.
                proc.send_signal(signal.SIGSTOP)
                wait_stopped(proc.pid)
                if holds_lock(proc.pid):
                    holding += 1
                    replacement = [t for t in run.leftovers() if t not in seen_tmp]
                    with_tmp += bool(replacement)
                    seen_tmp.update(replacement)
                proc.send_signal(signal.SIGKILL)
            proc.wait()
            kills += 1
        if len(victims) > 1:
            mass += 1
            # No writer lives now: whatever replacement is beside the file is a dead writer's.
            left_by_mass.update(run.leftovers())
        state, text = run.check(WINDOW)
        checks += 1
        if state is None:
            run.fail(f"after kill {kills}: {text}")
        for w in victims:
            spawn(w)
    kill_phase = time.monotonic() - started
    open(run.path("stop"), "w").close()
    for w in range(n):
        code = run.finish(procs[w], 120, f"writer {w}")
        if code not in (0, None):
            run.fail(f"writer {w} ({logs[w][-1]}) ended with exit code {code} after the stop")
    left = run.leftovers()
    if left:
        run.fail(f"temporary files left once the survivors finished: {left}")
    state, text = run.check(WINDOW)
    if state is None:
        run.fail(f"the final file: {text}")
        state = {"writers": {}, "counter": 0}

    ok_ms, timeouts, inside = [], [], 0
    for w in range(n):
        acked_last, tried_last, acked_tx, killed_in_tx = -1, -1, 0, 0
        for index, log in enumerate(logs[w]):
            ops, last = read_log(run.path(log))
            killed = index < len(logs[w]) - 1
            if killed and last.startswith("b "):
                inside += 1
                killed_in_tx += last.startswith("b T")
            with open(run.path(log)) as text_log:
                for line in text_log:
                    if line.startswith("b F "):
                        tried_last = max(tried_last, int(line.split()[2]))
            for kind, j, ms, error in ops:
                if error is None:
                    ok_ms.append(ms)
                    if ms > timeout + slack:
                        run.fail(f"writer {w} ({log}): {kind} {j} succeeded after {ms:.0f} ms, past the lock "
                                 f"timeout {timeout} ms (+{slack} ms for its own work)")
                    if kind == "F":
                        acked_last = max(acked_last, j)
                    else:
                        acked_tx += 1
                else:
                    timeouts.append(ms)
                    if not error.startswith("EQuilAppStorageError ") or ms < timeout:
                        run.fail(f"writer {w} ({log}): {kind} {j} failed after {ms:.0f} ms "
                                 f"(lock timeout {timeout} ms): {error}")
        got = state["writers"].get(w, dict(last=-1, inc=0))
        if not acked_last <= got["last"] <= tried_last:
            run.fail(f"writer {w}: Last in the file is {got['last']}, but its acknowledged Flushes reach {acked_last} "
                     f"and its attempted ones {tried_last}")
        if not acked_tx <= got["inc"] <= acked_tx + killed_in_tx:
            run.fail(f"writer {w}: Inc in the file is {got['inc']}, but {acked_tx} Transactions were acknowledged "
                     f"and {killed_in_tx} killed inside one")
    commits = sum(max(0, wr["last"] + 1) + wr["inc"] for wr in state["writers"].values())
    print(f"kills: {kills} SIGKILLs in {kill_phase:.1f} s ({mass} of all writers at once), "
          f"{inside} inside a Flush or Transaction, {holding} holding the lock ({with_tmp} with its new file "
          f"begun beside the settings file); {checks} checks after kills, all one commit's result: "
          f"{'yes' if not any(v.startswith('after kill') for v in run.violations) else 'NO'}")
    print(f"kills: commits in the file {commits}, counter {state['counter']}; temporary files left by "
          f"killed writers (seen after a kill of all) {len(left_by_mass)}, left at the end {len(left)}")
    print(f"kills: operations that succeeded {figures(ok_ms)}")
    print(f"kills: lock timeouts {len(timeouts)}" + (f" ({figures(timeouts)})" if timeouts else ""))


def holds_lock(pid):
    """Whether the process holds a file lock now (Linux lists a descriptor's locks in its fdinfo)."""
    try:
        for fd in os.listdir(f"/proc/{pid}/fdinfo"):
            try:
                with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                    if "\nlock:" in info.read():
                        return True
            except OSError:
                pass
    except OSError:
        pass
    return False


def wait_stopped(pid):
    for _ in range(200):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] in ("T", "t", "Z"):
                    return
        except OSError:
            return
        time.sleep(0.0005)


# ---- 3: a stalled holder ----------------------------------------------------------------------
def scenario_stall(run, form):
    reps, timeout = form["stall_reps"], form["stall_timeout"]
    print(f"=== 3 stall: a holder stopped inside a Transaction, another writer's Flush with a lock "
          f"timeout of {timeout} ms, {reps} times", flush=True)
    run.fresh("stall")
    holder = run.start("agent", "--id", 100, "--timeout", 10000, deadline_s=120, piped=True)
    writer = run.start("agent", "--id", 101, "--timeout", timeout, deadline_s=120, piped=True)
    waits = []
    try:
        expect(run, run.ask(writer, "put 0", "the writer"), "ok", "put")
        expect(run, run.ask(writer, "flush", "the writer"), "ok ", "the first Flush")
        expect(run, run.ask(holder, "tx", "the holder"), "ok ", "the holder's first Transaction")
        for rep in range(1, reps + 1):
            expect(run, run.ask(writer, f"put {rep}", "the writer"), "ok", "put")
            expect(run, run.ask(holder, "txhold", "the holder"), "in", "the holder entering its Transaction")
            os.kill(holder.pid, signal.SIGSTOP)
            with open(run.path("settings.xml"), "rb") as f:
                before = f.read()
            answer = run.ask(writer, "flush", "the writer", timeout_s=timeout / 1000 * 3 + 10)
            parts = answer.split(" ", 3)
            if parts[0] != "err" or len(parts) < 3 or parts[2] != "EQuilAppStorageError":
                run.fail(f"rep {rep}: the Flush against a stalled holder answered: {answer}")
            else:
                ms = int(parts[1]) / 1e6
                waits.append(ms)
                if not timeout <= ms <= timeout * 1.2:
                    run.fail(f"rep {rep}: the timeout error came after {ms:.1f} ms, not within "
                             f"[{timeout}, {timeout * 1.2:.0f}] ms")
            with open(run.path("settings.xml"), "rb") as f:
                if f.read() != before:
                    run.fail(f"rep {rep}: the file changed while its lock was held by a stopped process")
            expect(run, run.ask(writer, f"get {rep}", "the writer"), f"val {rep}",
                   "the pending value after the timeout")
            os.kill(holder.pid, signal.SIGCONT)
            expect(run, run.ask(holder, "go", "the holder"), "ok ", "the holder's Transaction")
            expect(run, run.ask(writer, "flush", "the writer", timeout_s=30), "ok ",
                   "the Flush after the holder went on")
            state, text = run.check()
            if state is None:
                run.fail(f"rep {rep}: {text}")
            elif state["writers"].get(101, {}).get("last") != rep or state["writers"].get(100, {}).get("inc") != rep + 1:
                run.fail(f"rep {rep}: the file does not hold both commits: {text}")
    except Stuck as stuck:
        run.fail(f"stall: {stuck}")
    finally:
        try:
            os.kill(holder.pid, signal.SIGCONT)
        except OSError:
            pass
        for proc in (holder, writer):
            try:
                proc.stdin.write("quit\n")
                proc.stdin.close()
            except OSError:
                pass
            run.finish(proc, 30, "an agent")
    print(f"stall: timeout errors after {figures(waits)} (lock timeout {timeout} ms, allowed up to "
          f"{timeout * 1.2:.0f} ms)")


def expect(run, answer, prefix, what):
    if not answer.startswith(prefix):
        run.fail(f"{what}: expected '{prefix.strip()}', got '{answer}'")


# ---- 4: change events -------------------------------------------------------------------------
def scenario_events(run, form):
    commits = form["events"]
    print(f"=== 4 events: {commits} commits by one process, heard by another through WaitForChange", flush=True)
    run.fresh("events")
    deadline = run.args.scenario_deadline
    committer = run.start("agent", "--id", 200, "--timeout", 5000, deadline_s=deadline, piped=True)
    waiter = None
    latency_start, latency_end, flush_ms, own_ms = [], [], [], []
    expected_total = reported = duplicates = unexpected = own_reported = missed = events = 0
    try:
        expect(run, run.ask(committer, "put 0", "the committer"), "ok", "put")
        expect(run, run.ask(committer, "flush", "the committer"), "ok ", "the first Flush")
        waiter = run.start("waiter", "--stop", "stop", "--own-every", 10, deadline_s=deadline)
        expect(run, run.line(waiter, 30, "the waiter"), "ready", "the waiter's start")
        for i in range(commits):
            answer = run.ask(committer, f"ext {i}", "the committer")
            head, *paths = answer.split("\t")
            words = head.split()
            if words[0] != "done":
                run.fail(f"commit {i}: {answer}")
                continue
            t0, t1 = int(words[2]), int(words[3])
            flush_ms.append((t1 - t0) / 1e6)
            expected, seen = set(paths), set()
            expected_total += len(expected)
            first_event = None
            while True:
                try:
                    line = run.line(waiter, 5, "the waiter")
                except Stuck as stuck:
                    missed += 1
                    run.fail(f"commit {i}: paths {sorted(expected - seen)} never reported ({stuck})")
                    if missed >= 5:
                        raise
                    break
                if line.startswith("event "):
                    events += 1
                    head, *got = line.split("\t")
                    at = int(head.split()[1])
                    if first_event is None:
                        first_event = at
                    for p in got:
                        if p.startswith("Own\\"):
                            own_reported += 1
                            run.fail(f"commit {i}: the waiter heard of its own write {p}")
                        elif p in seen:
                            duplicates += 1
                            run.fail(f"commit {i}: {p} reported twice")
                        elif p not in expected:
                            unexpected += 1
                            run.fail(f"commit {i}: {p} reported, but the commit did not change it")
                        else:
                            seen.add(p)
                            reported += 1
                elif line.startswith("own "):
                    own_ms.append(int(line.split()[2]) / 1e6)
                elif line.startswith("idle "):
                    if seen == expected:
                        break
                else:
                    run.fail(f"commit {i}: the waiter said: {line}")
                    raise Stuck("the waiter failed")
            if first_event is not None and seen == expected:
                latency_start.append((first_event - t0) / 1e6)
                latency_end.append((first_event - t1) / 1e6)
    except Stuck as stuck:
        run.fail(f"events: {stuck}")
    finally:
        open(run.path("stop"), "w").close()
        try:
            committer.stdin.write("quit\n")
            committer.stdin.close()
        except OSError:
            pass
        run.finish(committer, 30, "the committer")
        if waiter is not None:
            run.finish(waiter, 30, "the waiter")
            for line in iter_lines(waiter):
                if line.startswith("summary"):
                    fields = dict(kv.split("=") for kv in line.split()[1:])
                    print(f"events: the waiter woke {fields['wakes']} times with a reload, "
                          f"{int(fields['wakes']) - int(fields['events'])} of them bringing no event; "
                          f"{fields['own']} Flushes of its own")
                if line.startswith("err"):
                    print(f"events: the waiter: {line}")
                    if line.startswith("err"):
                        run.fail(f"the waiter: {line}")
            if waiter.returncode != 0:
                run.fail(f"the waiter ended with exit code {waiter.returncode}")
    p95 = sorted(latency_start)[int(0.95 * len(latency_start))] if latency_start else None
    print(f"events: {commits} commits, {events} events; paths changed {expected_total}, reported {reported}, "
          f"twice {duplicates}, never changed {unexpected}, the waiter's own {own_reported}, commits missed {missed}")
    print(f"events: from the start of the commit's Flush to the event {figures(latency_start)}")
    print(f"events: from the end of the commit's Flush to the event {figures(latency_end)}")
    print(f"events: the committer's Flush {figures(flush_ms)}; the waiter's own Flushes {figures(own_ms)}")
    if p95 is None or p95 >= 200:
        run.fail(f"95th percentile from commit to event: {p95} ms, not under 200 ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    form = parser.add_mutually_exclusive_group()
    form.add_argument("--short", dest="form", action="store_const", const="short")
    form.add_argument("--full", dest="form", action="store_const", const="full")
    parser.add_argument("--program", required=True, help="shared_stress (or shared_stress.exe with --windows)")
    parser.add_argument("--windows", action="store_true", help="the Windows program under Wine: scenario 1 only")
    parser.add_argument("--work", default="build/shared-stress", help="the folder the files are made in")
    parser.add_argument("--scenarios", default=None, help="which to run, e.g. 1,3 (default: all the host can)")
    for name in FORMS["short"]:
        parser.add_argument("--" + name.replace("_", "-"), type=int, help=f"overrides the form's {name}")
    parser.add_argument("--reader", choices=("both", "storage", "raw", "none"), default="both",
                        help="how scenario 1's reader reads: through a read-only storage, by opening and "
                             "reading the file whole, alternating (the default), or no reader")
    parser.add_argument("--reader-pause-ms", type=int, default=None,
                        help="how long scenario 1's reader pauses between two reads (default: none; 5 ms "
                             "under Wine)")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--round-deadline", type=int, default=None, help="seconds a round of scenario 1 may take")
    parser.add_argument("--scenario-deadline", type=int, default=300, help="seconds scenarios 2 and 4 may take")
    args = parser.parse_args()
    args.form = args.form or "short"
    form = dict(FORMS[args.form])
    if args.windows and args.form == "short":
        form.update(WINDOWS_SHORT)
    if args.reader_pause_ms is None:
        # Stock Wine refuses to replace a file that any process has open: a reader that never
        # pauses keeps every commit retrying its replace, and the writers behind its lock wait.
        args.reader_pause_ms = 5 if args.windows else 0
    for name in form:
        if getattr(args, name) is not None:
            form[name] = getattr(args, name)
    if args.seed is None:
        args.seed = random.randrange(1 << 30)
    if args.round_deadline is None:
        args.round_deadline = 900 if args.form == "full" or args.windows else 180
    scenarios = args.scenarios or ("1" if args.windows else "1,2,3,4")
    run = Run(args)
    # A time limit from outside (timeout, CI) ends the driver with SIGTERM: its processes go too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    print(f"shared-stress: {args.form} form{' under Wine' if args.windows else ''}, scenarios {scenarios}, "
          f"seed {args.seed}, {form}", flush=True)
    started = time.monotonic()
    try:
        for number, body in (("1", scenario_writers), ("2", scenario_kills), ("3", scenario_stall),
                             ("4", scenario_events)):
            if number in scenarios.split(","):
                begun = time.monotonic()
                body(run, form)
                print(f"=== scenario {number}: {time.monotonic() - begun:.1f} s", flush=True)
    finally:
        run.end_all()
    print(f"shared-stress: {time.monotonic() - started:.1f} s, {len(run.violations)} violations")
    for violation in run.violations[:20]:
        print(f"  {violation}")
    return 1 if run.violations else 0


if __name__ == "__main__":
    sys.exit(main())
