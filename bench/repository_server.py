"""Debian's Maven repository (/usr/share/maven-repo) as a published one, for
the benchmarks: its files and their SHA-1 over loopback HTTP or HTTPS, over
persistent connections, each answer after a set wait, optionally with a
folder of other files (a daemon, a JVM archive) over it. Counts the requests
it answers."""

import hashlib
import http.server
import ssl
import threading
import time
from pathlib import Path

MAVEN_REPO = Path("/usr/share/maven-repo")


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=str(MAVEN_REPO), **kwargs)

    def translate_path(self, path):
        if self.server.extra is not None:
            candidate = Path(super().translate_path(path).replace(str(MAVEN_REPO), str(self.server.extra), 1))
            if candidate.exists():
                return str(candidate)
        return super().translate_path(path)

    def answer_after_wait(self):
        with self.server.lock:
            self.server.requests += 1
        time.sleep(self.server.wait)

    def do_HEAD(self):
        self.answer_after_wait()
        super().do_HEAD()

    def do_GET(self):
        self.answer_after_wait()
        if self.path.endswith(".sha1"):
            file = Path(self.translate_path(self.path[:-5]))
            if not file.is_file():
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


class Repository(http.server.ThreadingHTTPServer):
    """Serves from a thread of its own until shutdown(). `tls`: a
    (certificate file, key file) pair for HTTPS."""

    daemon_threads = True

    def __init__(self, wait_ms=0, extra=None, tls=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.wait = wait_ms / 1000
        self.extra = extra
        self.lock = threading.Lock()
        self.requests = 0
        self.scheme = "http"
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            self.socket = context.wrap_socket(self.socket, server_side=True)
            self.scheme = "https"
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def take_count(self):
        """The requests answered since the last call."""
        with self.lock:
            count, self.requests = self.requests, 0
        return count

    @property
    def url(self):
        return f"{self.scheme}://127.0.0.1:{self.server_address[1]}"
