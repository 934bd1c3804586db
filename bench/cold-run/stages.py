"""Times `brod` runs from the cache states of a cold run's stages, in turns.

Twice: with the repository over loopback HTTP answering at once and the JVM
archive a local file, then with both behind an HTTPS server that waits a set
time before each answer (DELAY_MS, default 50), so that the JVM's download
costs what it does over a network.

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

The daemon's class path and the JVM are resolved at once when both are
missing, so a cold run is set against the slower of the two stages plus the
daemon's start (target: at most 1.1 times that).
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from repository_server import Repository  # noqa: E402

DEPENDENCIES = [("junit", "junit", "4.13.2"), ("commons-io", "commons-io", "2.11.0")]
LIGHT_RUNS_PER_ROUND = 20
ARCHIVE_NAME = "jdk.tar.gz"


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
    archive = work / ARCHIVE_NAME
    # Links followed: Debian's JDKs link into /etc, which unpacking refuses.
    subprocess.run(f'tar --warning=no-file-removed -C "{jdk.parent}" -chf - "{jdk.name}" | gzip -1 > "{archive}"', shell=True, check=True)
    return archive


def self_signed(work):
    """A key and certificate for 127.0.0.1, and a PKCS12 trust store with the certificate."""
    key, cert, store = work / "key.pem", work / "cert.pem", work / "trust.p12"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-nokeys", "-in", cert, "-out", store, "-passout",
                    "pass:changeit"], check=True, capture_output=True)
    return (cert, key), store


class Bench:
    def __init__(self, build, work, repository_url, jvm_id, local_repository=None, properties=()):
        self.brod = build / "src/brod/launcher/brod"
        self.arguments = [f"-D{name}={value}" for name, value in properties] + ["out=hello"]
        self.project = work / "project"
        self.home = work / "home"
        self.project.mkdir()
        (self.home / ".m2").mkdir(parents=True)
        # As many users have: a settings file without proxies and a configuration file.
        (self.home / ".m2/settings.xml").write_text("<settings><proxies/></settings>\n")
        (self.home / "config.json").write_text("{}\n")
        (self.project / ".brod-jvm-version").write_text(jvm_id + "\n")
        self.env = {
            "PATH": os.environ["PATH"],
            "HOME": str(self.home),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "DIRIZADA_MAVEN_HOME": str(self.home / ".m2"),
            "VOZAZ_ODI_CONFIG": str(self.home / "config.json"),
            "DIRIZADA_REPOSITORIES": repository_url,
            "BROD_TEST_DAEMON_IDLE_MILLIS": "120000",
        }
        if local_repository:
            self.env["BROD_LOCAL_TEST_REPO"] = str(local_repository)

    def run(self):
        start = time.perf_counter()
        subprocess.run([str(self.brod), *self.arguments], cwd=self.project, env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return (time.perf_counter() - start) * 1000

    def remove_launcher_files(self):
        shutil.rmtree(self.project / "out/brod-launcher", ignore_errors=True)

    def remove_downloads(self):
        # The JVM archive's download (and its side files), unpacked again by the JVM variant, stays.
        downloads = self.home / ".cache/dirizada/v1"
        kept = self.home / "kept"
        for file in downloads.rglob(f"*{ARCHIVE_NAME}*"):
            (kept / file.relative_to(downloads)).parent.mkdir(parents=True, exist_ok=True)
            file.rename(kept / file.relative_to(downloads))
        shutil.rmtree(downloads)
        if kept.exists():
            shutil.copytree(kept, downloads, dirs_exist_ok=True)
            shutil.rmtree(kept)

    def remove_jvms(self):
        for entry in (self.home / ".cache/dirizada").iterdir():
            if entry.is_dir() and entry.name != "v1":
                shutil.rmtree(entry)
        for file in (self.home / ".cache/dirizada/v1").rglob(f"*{ARCHIVE_NAME}*"):
            file.unlink()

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


def measure(bench, rounds):
    variants = {
        "warm": lambda: None,
        "cache files missing": bench.remove_launcher_files,
        "resolution+download": lambda: (bench.remove_launcher_files(), bench.remove_downloads()),
        "JVM": lambda: (bench.remove_launcher_files(), bench.remove_jvms()),
        "daemon start": bench.stop_daemon,
        "cold": lambda: (bench.stop_daemon(), shutil.rmtree(bench.home / ".cache"), bench.remove_launcher_files()),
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
                times[name].append(bench.run())
                if name not in light:  # the JIT of a new daemon must not weigh on the light variants
                    for _ in range(50):
                        bench.run()
    bench.stop_daemon()
    return times


def report(title, times):
    # Medians, and the best runs, which a busy machine disturbs least.
    for label, pick in (("median", statistics.median), ("best", min)):
        value = {name: pick(values) for name, values in times.items()}
        print(f"-- {title}: {label} of each variant")
        for name, values in times.items():
            print(f"{name:22} {value[name]:9.1f} ms  ({len(values)} runs)")
        resolution = value["resolution+download"] - value["cache files missing"]
        jvm = value["JVM"] - value["cache files missing"]
        start = value["daemon start"] - value["warm"]
        print(f"stage: resolution and downloads {resolution:9.1f} ms")
        print(f"stage: JVM download, unpacking  {jvm:9.1f} ms")
        print(f"stage: daemon start             {start:9.1f} ms")
        print(f"cache files missing, caches warm: {value['cache files missing'] - value['warm']:+.1f} ms against "
              f"a warm run (target <= +25 ms), ratio {value['cache files missing'] / value['warm']:.2f}")
        both = value["cache files missing"] + max(resolution, jvm) + start
        steps = value["cache files missing"] + resolution + jvm + start
        print(f"cold run {value['cold']:.1f} ms: {value['cold'] / both:.2f} times the slower step plus the daemon's "
              f"start ({both:.1f} ms, target <= 1.1), {value['cold'] / steps:.2f} times the steps in turn "
              f"({steps:.1f} ms)")


def main():
    build = Path(sys.argv[1])
    rounds = int(sys.argv[2])
    delay = int(os.environ.get("DELAY_MS", "50"))
    with tempfile.TemporaryDirectory() as work_name:
        work = Path(work_name)
        served = work / "served"
        publish_daemon(served, version_of(build), build / "tests/fixtures/brod-test-daemon.jar")
        archive = pack_jdk(served)

        server = Repository()
        (work / "immediate").mkdir()
        bench = Bench(build, work / "immediate", server.url, archive.as_uri(), local_repository=served)
        report("repository answering at once, JVM archive a local file", measure(bench, rounds))
        server.shutdown()

        tls, store = self_signed(work)
        server = Repository(wait_ms=delay, extra=served, tls=tls)
        (work / "delayed").mkdir()
        bench = Bench(build, work / "delayed", server.url, f"{server.url}/{archive.name}",
                      properties=[("javax.net.ssl.trustStore", store),
                                  ("javax.net.ssl.trustStorePassword", "changeit")])
        report(f"repository and JVM archive over HTTPS, {delay} ms before each answer", measure(bench, rounds))
        server.shutdown()
    print(f"load: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")


if __name__ == "__main__":
    main()
