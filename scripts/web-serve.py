#!/usr/bin/env python3
"""Serves the browser build as a phone would get it (run through scripts/web-serve.sh).

Each file goes out compressed when the browser takes it: name.br for brotli, else name.gz
for gzip, both made by the build beside the file, with the file's own Content-Type. Every
answer says Cache-Control: no-cache with an ETag made from the file's bytes: the file names
carry no version, so the browser asks again each time and gets a short 304 while nothing
changed, a rebuild that wrote the same bytes included; the service worker keeps the copy for
offline play.
"""
import argparse
import hashlib
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip()
        if q.startswith("q=") and q[2:].strip() in ("0", "0.0", "0.00", "0.000"):
            continue
        if name:
            codings.add(name.strip().lower())
    return codings


_tags = {}


def content_tag(path, st):
    """A validator from the file's bytes, not its time: a rebuild that wrote the same bytes
    keeps it, so the browser's copy stays good. Read again only when size or time change."""
    key = (path, st.st_size, st.st_mtime_ns)
    tag = _tags.get(key)
    if tag is None:
        if len(_tags) > 256:
            _tags.clear()  # older builds' files
        h = hashlib.sha256()
        with open(path, "rb") as f:
            while chunk := f.read(1 << 16):
                h.update(chunk)
        tag = h.hexdigest()[:20]
        _tags[key] = tag
    return tag


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "ludo-web-serve"
    protocol_version = "HTTP/1.1"
    root = "."
    quiet = False

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        self.sent = None
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if path.endswith("/"):
            path += "index.html"
        rel = os.path.normpath(path.lstrip("/"))
        full = os.path.join(self.root, rel)
        if rel.startswith("..") or os.path.isabs(rel) or not os.path.isfile(full):
            self.send_error(404)
            return
        coding, sent = None, full
        ok = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in ok and os.path.isfile(full + suffix):
                coding, sent = name, full + suffix
                break
        st = os.stat(sent)
        etag = '"%s%s"' % (content_tag(sent, st), "-" + coding if coding else "")
        unchanged = self.headers.get("If-None-Match") == etag
        self.sent = (0 if unchanged or not body else st.st_size, coding or "identity")
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", etag)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Content-Length", "0" if unchanged else str(st.st_size))
        self.end_headers()
        if body and not unchanged:
            try:
                with open(sent, "rb") as f:
                    while chunk := f.read(1 << 16):
                        self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the browser went away (a reload, a closed tab)

    def log_request(self, code="-", size="-"):
        # With the bytes of the body and their coding: what a visit downloads.
        if getattr(self, "sent", None):
            size = "%d %s" % self.sent
        super().log_request(code, size)

    def log_message(self, format, *args):
        if not self.quiet:
            sys.stderr.write("web-serve: %s %s\n" % (self.address_string(), format % args))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--dir", required=True)
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080, help="0: any free port")
    p.add_argument("--quiet", action="store_true", help="no line per request")
    a = p.parse_args()
    Handler.root = os.path.abspath(a.dir)
    Handler.quiet = a.quiet
    try:
        server = http.server.ThreadingHTTPServer((a.bind, a.port), Handler)
    except OSError as e:
        print("web-serve: cannot listen on %s:%d: %s" % (a.bind, a.port, e.strerror), file=sys.stderr)
        return 1
    port = server.server_address[1]
    if a.bind == "0.0.0.0":
        print("web-serve: serving on every interface, port %d" % port, flush=True)
    else:
        print("web-serve: open http://%s:%d/" % (a.bind, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
