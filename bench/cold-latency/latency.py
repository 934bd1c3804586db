"""Cold resolutions against a repository that answers after a set wait.

"idle ms" is the median, over the runs, of the time between the first
request and the last answer during which the server had no request in
flight.

The server (bench/cold-latency/delayed_repository, C++ like the resolver, so
that it answers in its wait alone on a busy machine) counts every request it answers, so each figure comes with the
number of round trips it needed, and the floor of a resolution is what those
round trips cost when the download pool keeps all its slots busy:
requests x wait / concurrent downloads.

Maven's figure leaves out its own start and its plugin's resolution. The
project takes its plugins from a repository of its own ("plugins", mirrored
to a server without waits) and its dependencies from the waiting one. Its
local repository starts as a copy of one that holds only what the
dependency plugin needs (made by running the goal on a project without
dependencies), and the time of that same goal on that same project, from
that same copy, is subtracted. Maven's local repository remembers which
repository each file came from, and takes a file for a dependency only from
the dependencies' repository, so the plugin's files are fetched again when
the graph needs them.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent.parent
GRAPHS = HERE / "tests/fixtures/maven_expectations/graphs.txt"
# dirizada's default concurrentDownloadCount.
DOWNLOAD_COUNT = 6
PLUGIN = "org.apache.maven.plugins:maven-dependency-plugin:3.5.0:list"


class Repository:
    """The delayed_repository server: Debian's Maven repository, each answer
    after `wait_ms`."""

    def __init__(self, build, wait_ms=0):
        self.process = subprocess.Popen([str(build / "bench/cold-latency/delayed_repository"), str(wait_ms)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()

    def take_count(self):
        """The requests answered since the last call, and the ms between the
        first request and the last answer with no request in flight."""
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        count, idle = self.process.stdout.readline().split()
        return int(count), int(idle)

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def timed(command, cwd=None):
    """Wall ms, peak RSS MiB and standard output of one run."""
    start = time.perf_counter()
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        wall = (time.perf_counter() - start) * 1000
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            sys.exit("failed: " + " ".join(command))
        out.seek(0)
        return wall, usage.ru_maxrss / 1024, out.read()


def outcome(out, url):
    """The resolved modules, and the fetched artifacts' paths in the repository."""
    lines = []
    for line in out.decode().splitlines():
        artifact = line.split("\t")[0]
        lines.append(artifact.removeprefix(url) if "\t" in line else line)
    return lines


def maven_project(folder, coordinates):
    folder.mkdir(parents=True)
    dependency = ""
    if coordinates:
        group, artifact, version = coordinates.split(":")
        dependency = (f"<dependencies><dependency><groupId>{group}</groupId><artifactId>{artifact}</artifactId>"
                      f"<version>{version}</version></dependency></dependencies>")
    (folder / "pom.xml").write_text(
        '<project xmlns="http://maven.apache.org/POM/4.0.0"><modelVersion>4.0.0</modelVersion>'
        f"<groupId>bench</groupId><artifactId>throwaway</artifactId><version>1</version>{dependency}"
        "<pluginRepositories><pluginRepository><id>plugins</id><url>http://plugins.invalid</url>"
        "</pluginRepository></pluginRepositories></project>\n")
    return folder


def maven_settings(path, local, plugins_url, url):
    path.write_text(f"<settings><localRepository>{local}</localRepository><mirrors>"
                    f"<mirror><id>plugins-mirror</id><mirrorOf>plugins</mirrorOf><url>{plugins_url}</url></mirror>"
                    f"<mirror><id>bench</id><mirrorOf>*,!plugins</mirrorOf><url>{url}</url></mirror>"
                    "</mirrors></settings>\n")
    return path


def resolver_runs(tools, runs, delayed, coordinates, expected, work, name):
    """Each tool's wall times, peak RSS, request counts and idle server times, the tools in turns."""
    figures = {label: ([], 0.0, set(), []) for label, _ in tools}
    for _ in range(runs):
        for label, tool in tools:
            walls, peak, counts, idles = figures[label]
            cache = work / "cache"
            delayed.take_count()
            wall, rss, out = timed([tool, "--fetch", "--repository", delayed.url, "--cache", str(cache), coordinates])
            count, idle = delayed.take_count()
            counts.add(count)
            idles.append(idle)
            shutil.rmtree(cache)
            if outcome(out, delayed.url) != expected[label]:
                sys.exit(f"{name} ({label}): the files differ from those of a resolution without waits")
            walls.append(wall)
            figures[label] = (walls, max(peak, rss), counts, idles)
    return figures


def maven_run(work, name, coordinates, plugin_only, empty, immediate, delayed, maven_runs):
    """Maven's median time for the graph less its start and plugin, and its requests."""
    project = maven_project(work / name, coordinates)
    walls, requests = [], 0
    for _ in range(maven_runs):
        local = work / "maven-local"
        shutil.copytree(plugin_only, local, symlinks=True)
        settings = maven_settings(work / "delayed.xml", local, immediate.url, delayed.url)
        command = ["mvn", "-B", "-q", "-s", str(settings), PLUGIN]
        delayed.take_count()
        with_graph = timed(command, cwd=project)[0]
        requests = delayed.take_count()[0]
        shutil.rmtree(local)
        shutil.copytree(plugin_only, local, symlinks=True)
        start_and_plugin = timed(command, cwd=empty)[0]
        shutil.rmtree(local)
        walls.append(with_graph - start_and_plugin)
    return statistics.median(walls), requests


def main():
    build, wait_ms = Path(sys.argv[1]), int(sys.argv[2])
    runs = int(os.environ.get("RUNS", "3"))
    maven_runs = int(os.environ.get("MAVEN_RUNS", "1"))
    tools = [("this build", str(build / "tools/dirizada-resolve/dirizada-resolve"))]
    if os.environ.get("BASELINE"):
        tools.append(("baseline", str(Path(os.environ["BASELINE"]) / "tools/dirizada-resolve/dirizada-resolve")))
    delayed, immediate = Repository(build, wait_ms), Repository(build)
    graphs = [line.split() for line in GRAPHS.read_text().splitlines() if line.strip()]
    with tempfile.TemporaryDirectory() as work_name:
        work = Path(work_name)
        # What the dependency plugin needs, fetched once without waits.
        plugin_only = work / "plugin-only"
        empty = maven_project(work / "empty", None)
        settings = maven_settings(work / "seed.xml", plugin_only, immediate.url, delayed.url)
        delayed.take_count()
        timed(["mvn", "-B", "-q", "-s", str(settings), PLUGIN], cwd=empty)
        if delayed.take_count()[0]:
            print("note: Maven fetched some of its plugin's files from the dependencies' repository")

        print(f"wait {wait_ms} ms per answer, {DOWNLOAD_COUNT} concurrent downloads; best and median of {runs} "
              f"runs{' in turns' if len(tools) > 1 else ''}, Maven {maven_runs}")
        print(f"{'graph':24} {'build':10} {'modules':>7} {'requests':>8} {'floor ms':>9} {'best ms':>9} "
              f"{'median ms':>9} {'best/floor':>10} {'idle ms':>8} {'RSS MiB':>8} {'maven ms':>9} {'maven req':>9} "
              f"{'maven/best':>10}")
        for name, coordinates in graphs:
            # The answer without waits: a resolution at the floor must give the same files.
            expected = {}
            for label, tool in tools:
                expected[label] = outcome(timed([tool, "--fetch", "--repository", immediate.url, "--cache",
                                                 str(work / "expected"), coordinates])[2], immediate.url)
                shutil.rmtree(work / "expected")
            modules = len({line for line in expected["this build"] if not line.startswith("/")})
            figures = resolver_runs(tools, runs, delayed, coordinates, expected, work, name)
            maven, maven_requests = maven_run(work, name, coordinates, plugin_only, empty, immediate, delayed,
                                              maven_runs)
            for label, (walls, peak, counts, idles) in figures.items():
                requests = max(counts)
                floor = requests * wait_ms / DOWNLOAD_COUNT
                best, median = min(walls), statistics.median(walls)
                spread = "" if len(counts) == 1 else f" (requests varied: {sorted(counts)})"
                print(f"{name:24} {label:10} {modules:7} {requests:8} {floor:9.0f} {best:9.0f} {median:9.0f} "
                      f"{best / floor:10.2f} {statistics.median(idles):8.0f} {peak:8.1f} {maven:9.0f} {maven_requests:9} {maven / best:10.1f}{spread}")
            if len(tools) > 1:
                pairs = [new / old for new, old in zip(figures["this build"][0], figures["baseline"][0])]
                print(f"{name:24} this build / baseline, run by run: {' '.join(f'{r:.2f}' for r in pairs)}")
    delayed.close()
    immediate.close()
    print(f"load: {os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f}")


if __name__ == "__main__":
    main()
