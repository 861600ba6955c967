#!/usr/bin/python3
"""A local SMTP server for the crash-mail tests, on 127.0.0.1 only.

  smtp_test_server.py PORT OUTDIR [CERT KEY]

With CERT and KEY it offers STARTTLS (and requires it before MAIL). Every
accepted message is written to OUTDIR as N.eml with its envelope in N.env
(sender, then one recipient per line). Prints "ready" once listening and
stops when its standard input closes.
"""
import os
import ssl
import sys

from aiosmtpd.controller import Controller


class Saver:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, str(self.count))
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w") as f:
            f.write("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)) + "\n")
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK"


def main():
    port = int(sys.argv[1])
    out = sys.argv[2]
    kwargs = {}
    if len(sys.argv) > 4:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        kwargs = {"tls_context": context, "require_starttls": True}
    controller = Controller(Saver(out), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("ready", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
