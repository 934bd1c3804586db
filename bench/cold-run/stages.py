"""Times `brod` runs from the cache states of a cold run's stages, in turns.

Each variant prepares its state (removing a cache, stopping the daemon)
untimed, then times one `brod out=hello` run. A stage's cost is its
variant's median less the median of the variant it adds one step to:

  warm                 daemon up, every cache warm
  cache files missing  the launcher cache files removed: the module is loaded,
                       the class path and JVM home come from warm caches
  resolution+download  also the download cache removed
  JVM unpacking        also the unpacked JVMs removed
  daemon start         launcher caches warm, the daemon stopped
  cold                 nothing cached, no daemon
"""

import hashlib
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

MAVEN_REPO = Path("/usr/share/maven-repo")
DEPENDENCIES = [("junit", "junit", "4.13.2"), ("commons-io", "commons-io", "2.11.0")]
LIGHT_RUNS_PER_ROUND = 20


class RepositoryHandler(http.server.SimpleHTTPRequestHandler):
    """Debian's Maven repository as a published one: files and their SHA-1."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=str(MAVEN_REPO), **kwargs)

    def do_GET(self):
        if self.path.endswith(".sha1"):
            file = MAVEN_REPO / self.path[1:-5]
            if ".." in self.path or not file.is_file():
                self.send_error(404)
                return
            body = hashlib.sha1(file.read_bytes()).hexdigest().encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def version_of(build):
    header = (build / "generated/brod/constants/build_info.h").read_text()
    marker = 'brodVersion = std::optional<std::string_view>("'
    start = header.index(marker) + len(marker)
    return header[start:header.index('"', start)]


def publish_daemon(repository, version, jar):
    folder = repository / "com/qarvent/brod-runner-daemon_3" / version
    folder.mkdir(parents=True)
    shutil.copy(jar, folder / f"brod-runner-daemon_3-{version}.jar")
    dependencies = "".join(
        f"<dependency><groupId>{g}</groupId><artifactId>{a}</artifactId><version>{v}</version></dependency>"
        for g, a, v in DEPENDENCIES)
    (folder / f"brod-runner-daemon_3-{version}.pom").write_text(
        "<project><modelVersion>4.0.0</modelVersion><groupId>com.qarvent</groupId>"
        f"<artifactId>brod-runner-daemon_3</artifactId><version>{version}</version>"
        f"<dependencies>{dependencies}</dependencies></project>\n")


def pack_jdk(work):
    java = Path(shutil.which("java")).resolve()
    jdk = java.parent.parent
    archive = work / "jdk.tar.gz"
    # Links followed: Debian's JDKs link into /etc, which unpacking refuses.
    subprocess.run(f'tar --warning=no-file-removed -C "{jdk.parent}" -chf - "{jdk.name}" | gzip -1 > "{archive}"', shell=True, check=True)
    return archive


class Bench:
    def __init__(self, build, work, port):
        self.brod = build / "src/brod/launcher/brod"
        self.project = work / "project"
        self.home = work / "home"
        self.project.mkdir()
        (self.home / ".m2").mkdir(parents=True)
        # As many users have: a settings file without proxies and a configuration file.
        (self.home / ".m2/settings.xml").write_text("<settings><proxies/></settings>\n")
        (self.home / "config.json").write_text("{}\n")
        repository = work / "repository"
        publish_daemon(repository, version_of(build), build / "tests/fixtures/brod-test-daemon.jar")
        archive = pack_jdk(work)
        (self.project / ".brod-jvm-version").write_text(archive.as_uri() + "\n")
        self.env = {
            "PATH": os.environ["PATH"],
            "HOME": str(self.home),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "DIRIZADA_MAVEN_HOME": str(self.home / ".m2"),
            "VOZAZ_ODI_CONFIG": str(self.home / "config.json"),
            "BROD_LOCAL_TEST_REPO": str(repository),
            "DIRIZADA_REPOSITORIES": f"http://127.0.0.1:{port}",
            "BROD_TEST_DAEMON_IDLE_MILLIS": "120000",
        }

    def run(self):
        start = time.perf_counter()
        subprocess.run([str(self.brod), "out=hello"], cwd=self.project, env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return (time.perf_counter() - start) * 1000

    def remove_launcher_files(self):
        shutil.rmtree(self.project / "out/brod-launcher", ignore_errors=True)

    def remove_downloads(self):
        shutil.rmtree(self.home / ".cache/dirizada/v1", ignore_errors=True)

    def remove_jvms(self):
        for entry in (self.home / ".cache/dirizada").iterdir():
            if entry.name != "v1":
                shutil.rmtree(entry)

    def stop_daemon(self):
        pid_file = self.project / "out/brod-daemon/processId"
        if not pid_file.exists():
            return
        pid = int(pid_file.read_text())
        try:
            os.kill(pid, signal.SIGKILL)
            while True:  # until the kernel has reaped it
                os.kill(pid, 0)
                time.sleep(0.005)
        except ProcessLookupError:
            pass


def main():
    build = Path(sys.argv[1])
    rounds = int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RepositoryHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with tempfile.TemporaryDirectory() as work:
        bench = Bench(build, Path(work), server.server_address[1])
        variants = {
            "warm": lambda: None,
            "cache files missing": bench.remove_launcher_files,
            "resolution+download": lambda: (bench.remove_launcher_files(), bench.remove_downloads()),
            "JVM unpacking": lambda: (bench.remove_launcher_files(), bench.remove_jvms()),
            "daemon start": bench.stop_daemon,
            "cold": lambda: (bench.stop_daemon(), shutil.rmtree(bench.home / ".cache"),
                             bench.remove_launcher_files()),
        }
        light = ["warm", "cache files missing"]
        times = {name: [] for name in variants}
        bench.run()  # the first cold run, its daemon then warmed up
        for _ in range(200):
            bench.run()
        for _ in range(rounds):
            for name, prepare in variants.items():
                for _ in range(LIGHT_RUNS_PER_ROUND if name in light else 1):
                    prepare()
                    if name not in light:  # the JIT of a new daemon must not weigh on the light variants
                        times[name].append(bench.run())
                        for _ in range(50):
                            bench.run()
                    else:
                        times[name].append(bench.run())
        bench.stop_daemon()
    server.shutdown()

    # Medians, and the best runs, which a busy machine disturbs least.
    for label, pick in (("median", statistics.median), ("best", min)):
        value = {name: pick(values) for name, values in times.items()}
        print(f"-- {label} of each variant")
        for name, values in times.items():
            print(f"{name:22} {value[name]:9.1f} ms  ({len(values)} runs)")
        print(f"stage: resolution and downloads {value['resolution+download'] - value['cache files missing']:9.1f} ms")
        print(f"stage: JVM unpacking            {value['JVM unpacking'] - value['cache files missing']:9.1f} ms")
        print(f"stage: daemon start             {value['daemon start'] - value['warm']:9.1f} ms")
        print(f"cache files missing, caches warm: {value['cache files missing'] - value['warm']:+.1f} ms against "
              f"a warm run (target <= +25 ms), ratio {value['cache files missing'] / value['warm']:.2f}")

if __name__ == "__main__":
    main()
