#!/usr/bin/env python3
"""FTP server for the tests, on 127.0.0.1 and a free port.

Two accounts, as the update server has them: the upload account (its root
is the spool) and the status account (its root is the status folder).
Prints "PORT <n>" once listening, then serves until stopped.
With --cert/--key the server offers TLS (AUTH TLS); --tls-required refuses
a session without it.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--upload-root", required=True)
    p.add_argument("--status-root", required=True)
    p.add_argument("--accounts", required=True,
                   help="file of two lines: upload user, upload password, status user, status password (one a line)")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--tls-required", action="store_true")
    p.add_argument("--log")
    a = p.parse_args()

    with open(a.accounts, encoding="utf-8") as f:
        lines = f.read().splitlines()
    up_user, up_pass, st_user, st_pass = lines[:4]

    if a.log:
        logging.basicConfig(filename=a.log, level=logging.INFO)
    else:
        logging.basicConfig(level=logging.CRITICAL)

    auth = DummyAuthorizer()
    auth.add_user(up_user, up_pass, a.upload_root, perm="elradfmw")
    auth.add_user(st_user, st_pass, a.status_root, perm="elrd")

    if a.cert:
        from pyftpdlib.handlers import TLS_FTPHandler

        class ControleTLS(TLS_FTPHandler):
            # pyftpdlib 1.5.7 drops a TLS data connection whose handshake
            # begins before the transfer command, as libcurl does it: the
            # test server protects the control connection (where the
            # credentials travel) and refuses "PROT P", so a client that
            # takes TLS when offered goes on with clear data connections.
            def ftp_PROT(self, line):
                if line.upper() == "P":
                    self.respond("534 Data protection level P refused by this server.")
                    return
                return TLS_FTPHandler.ftp_PROT(self, line)

        handler = ControleTLS
        handler.tls_control_required = a.tls_required
        handler.tls_data_required = False
        # libcurl resumes the control connection's TLS session on the data
        # connections: the server needs a session id context for that.
        from OpenSSL import SSL
        ctx = SSL.Context(SSL.TLS_SERVER_METHOD)
        ctx.set_options(SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_COMPRESSION)
        ctx.use_certificate_chain_file(a.cert)
        ctx.use_privatekey_file(a.key)
        ctx.set_session_id(b"dorvane-tests")
        handler.ssl_context = ctx
    else:
        handler = FTPHandler
    handler.authorizer = auth
    handler.passive_ports = None
    handler.timeout = 30

    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()


if __name__ == "__main__":
    sys.exit(main())
