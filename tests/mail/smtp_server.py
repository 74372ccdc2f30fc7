#!/usr/bin/env python3
"""A loopback SMTP server for the mail tests: STARTTLS required, AUTH
(PLAIN/LOGIN, or XOAUTH2 with a bearer token listed in
<folder>/bearer-tokens, one a line; every XOAUTH2 attempt is appended to
<folder>/xoauth2.log as "user token") required after TLS, every received mail stored as
<folder>/mail-N.eml; recipients starting with "abgelehnt" are refused (550). It makes its own certificate for "localhost" in the
folder (cert.pem, which the tests trust), picks a free port and writes it
to <folder>/port once it accepts connections. Ends on SIGTERM.

usage: smtp_server.py FOLDER USER PASSWORD
"""
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
from base64 import b64decode

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    folder, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "1", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    count = [0]

    class Store:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            # A recipient whose name starts with "abgelehnt" does not exist.
            if address.startswith("abgelehnt"):
                return "550 5.1.1 unknown recipient"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            count[0] += 1
            path = os.path.join(folder, "mail-%d.eml" % count[0])
            with open(path + ".part", "wb") as out:
                out.write(("X-Envelope-To: %s\r\n" % ",".join(envelope.rcpt_tos)).encode())
                out.write(envelope.original_content or envelope.content)
            os.rename(path + ".part", path)
            return "250 OK"

        async def auth_XOAUTH2(self, server, args):
            # "user=<user>\x01auth=Bearer <token>\x01\x01", base64: the initial
            # response, or the answer to an empty challenge.
            data = b64decode(args[1]) if len(args) > 1 else await server.challenge_auth("")
            try:
                fields = dict(f.split("=", 1) for f in data.decode().split("\x01") if f)
                token = fields["auth"].split(" ", 1)[1]
                login = fields["user"]
            except Exception:
                return AuthResult(success=False, handled=False)
            with open(os.path.join(folder, "xoauth2.log"), "a") as out:
                out.write("%s %s\n" % (login, token))
            try:
                allowed = open(os.path.join(folder, "bearer-tokens")).read().split()
            except OSError:
                allowed = []
            return AuthResult(success=token in allowed, handled=False, auth_data=login)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
        return AuthResult(success=ok, handled=False)

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Store(), hostname="127.0.0.1", port=port, server_hostname="localhost",
                            tls_context=context, require_starttls=True, authenticator=authenticate,
                            auth_require_tls=True, auth_exclude_mechanism=["CRAM-MD5"])
    controller.start()
    with open(os.path.join(folder, "port.part"), "w") as out:
        out.write(str(port))
    os.rename(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())
    done.wait()
    controller.stop()


if __name__ == "__main__":
    main()
