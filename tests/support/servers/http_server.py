#!/usr/bin/env python3
"""HTTP server for the tests, on 127.0.0.1 and a free port: serves the
file --page at /compte.php (read again at every request), 404 elsewhere.
--delay makes every answer wait that many seconds. Prints "PORT <n>".
"""
import argparse
import http.server
import sys
import time


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--page", required=True)
    p.add_argument("--delay", type=float, default=0.0)
    a = p.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if a.delay:
                time.sleep(a.delay)
            if self.path.split("?")[0] != "/compte.php":
                self.send_error(404)
                return
            try:
                with open(a.page, "rb") as f:
                    body = f.read()
            except OSError:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=windows-1252")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
