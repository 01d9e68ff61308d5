"""A one-user FTP server on loopback for the demo and the tests.

The password comes from the environment variable ZOZE_FTP_PASSWORD, never from the command line,
where every user of the machine could read it. Prints "starting FTP server on 127.0.0.1:<port>"
once it listens (port 0 takes a free port), where it keeps what it receives, "stored <path>" for
each file once it is all there and "renamed to <path>" when a file takes its name.

    ZOZE_FTP_PASSWORD=... python3 tools/ftpserver.py --user demo --root <folder> [--port 0] [--perm elradfmwMT]

--perm takes pyftpdlib's permission letters; leaving out "f" gives an account that may upload but
not rename, as some head-office servers are set up.
"""

import argparse
import ctypes
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def end_with_parent():
    """A test that crashes never stops its server: on Linux, go when the process that started us goes."""
    if not sys.platform.startswith("linux"):
        return
    pr_set_pdeathsig = 1
    ctypes.CDLL(None).prctl(pr_set_pdeathsig, signal.SIGTERM)
    if os.getppid() == 1:
        sys.exit("the process that started the FTP server has already ended")


class ReportingHandler(FTPHandler):
    """Tells where each received file is, for whoever wants to look at what head office got."""

    def on_file_received(self, file):
        print(f"stored {file}", flush=True)

    def ftp_RNTO(self, path):
        super().ftp_RNTO(path)
        if os.path.isfile(path):
            print(f"renamed to {path}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--user", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--perm", default="elradfmwMT")
    options = parser.parse_args()
    end_with_parent()
    password = os.environ.get("ZOZE_FTP_PASSWORD")
    if not password:
        sys.exit("ZOZE_FTP_PASSWORD is not set")

    logging.basicConfig(level=logging.INFO, format="[%(levelname)1.1s %(asctime)s] %(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(options.user, password, options.root, perm=options.perm)
    handler = ReportingHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", options.port), handler)
    print(f"keeping what it receives under {os.path.abspath(options.root)}", flush=True)
    try:
        server.serve_forever()
    finally:
        server.close_all()


if __name__ == "__main__":
    main()
