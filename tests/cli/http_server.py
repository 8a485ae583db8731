#!/usr/bin/env python3
"""A web server for the batch tests, on the loopback address only.

Usage: http_server.py DIR
Serves the files of DIR and a few special addresses, and prints the port it
listens on as its first line of output. Stop it with a signal.

  /FILE                 the file's bytes, Content-Type text/html (no charset)
  /sjis/FILE            the file (UTF-8) re-encoded as Shift_JIS, the charset
                        named only in the Content-Type header
  /utf16/LABEL/FILE     the file (UTF-8) re-encoded as UTF-16 without a byte
                        order mark (big-endian for a LABEL ending in "be"),
                        the charset named LABEL in the Content-Type header
  /redirect/FILE        302 to /FILE
  /redirect-host/HOST/FILE
                        302 to http://HOST:PORT/FILE, this server's port
  /never                accepts the request and never answers
  /big                  an endless-looking body of 8 MB, streamed in pieces
  /gzip/HOW/FILE        the file gzipped, Content-Encoding gzip: HOW is whole
                        (all of it), or only its first half is sent: length
                        (a Content-Length of that half), chunked (chunks that
                        end properly) or close (no length, the connection
                        closed after the half)
  /cut/FILE             the file in chunks, the connection closed half-way
  anything else         404
"""
import gzip
import http.server
import os
import sys
import time

ROOT = os.path.abspath(sys.argv[1])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes: without this, Nagle's
    # algorithm and delayed acknowledgements hold each answer back ~40 ms.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="text/html"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_file(self, name):
        """The bytes of a file under ROOT; b"" for any other name."""
        full = os.path.abspath(os.path.join(ROOT, name))
        if not full.startswith(ROOT + os.sep) or not os.path.isfile(full):
            return b""
        with open(full, "rb") as f:
            return f.read()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/never":
            time.sleep(3600)
            return
        if path == "/big":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()  # no length: the client cannot refuse it up front
            chunk = b"<p>" + b"x" * 65530 + b"</p>"
            try:
                for _ in range(128):
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
            return
        if path.startswith("/cut/"):
            body = self.read_file(path[len("/cut/"):])
            half = body[: len(body) // 2]
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n%s" % (len(body), half))
            self.close_connection = True
            return
        if path.startswith("/gzip/"):
            how, _, name = path[len("/gzip/"):].partition("/")
            packed = gzip.compress(self.read_file(name))
            sent = packed if how == "whole" else packed[: len(packed) // 2]
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Encoding", "gzip")
            if how in ("whole", "length"):
                self.send_header("Content-Length", str(len(sent)))
                self.end_headers()
                self.wfile.write(sent)
            elif how == "chunked":
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                self.wfile.write(b"%x\r\n%s\r\n0\r\n\r\n" % (len(sent), sent))
            else:
                self.end_headers()
                self.wfile.write(sent)
                self.close_connection = True
            return
        if path.startswith("/redirect/"):
            self.send_response(302)
            self.send_header("Location", "/" + path[len("/redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.startswith("/redirect-host/"):
            host, _, rest = path[len("/redirect-host/"):].partition("/")
            self.send_response(302)
            self.send_header("Location", "http://%s:%d/%s" % (host, self.server.server_address[1], rest))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        utf16 = None
        if path.startswith("/utf16/"):
            utf16, _, path = path[len("/utf16/"):].partition("/")
            path = "/" + path
        sjis = path.startswith("/sjis/")
        name = path[len("/sjis/"):] if sjis else path[1:]
        full = os.path.abspath(os.path.join(ROOT, name))
        if not full.startswith(ROOT + os.sep) or not os.path.isfile(full):
            self.send_body(404, b"<html><body><p>Not Found</p></body></html>")
            return
        with open(full, "rb") as f:
            body = f.read()
        if utf16:
            codec = "utf-16-be" if utf16.lower().endswith("be") else "utf-16-le"
            self.send_body(200, body.decode("utf-8").encode(codec), "text/html; charset=" + utf16)
        elif sjis:
            self.send_body(200, body.decode("utf-8").encode("cp932"), "text/html; charset=Shift_JIS")
        else:
            self.send_body(200, body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
