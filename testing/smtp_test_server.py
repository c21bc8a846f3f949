#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 for tests: python3 smtp_test_server.py DIR MODE [options].

It picks a free port and writes it into DIR/port once it listens. Modes:
  save              accept every message; message N is kept as DIR/mail/N.eml and
                    summarised, parsed by Python's email package, in DIR/mail/N.txt
  refuse-rcpt       answer every RCPT with "550 5.1.1 No such user here"
  silent            accept connections and never answer
  close-after-data  answer up to the end of the message data, then close
Options for save: --refuse ADDRESS (refuse RCPT of that address; repeatable),
--auth USER:PASSWORD (AUTH without TLS), --starttls CERT KEY (STARTTLS required). Every connection adds a line to DIR/connections.
"""
import asyncio
import email
import email.policy
import os
import socket
import sys
import threading


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def escape(text):
    return text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


def summary(envelope_from, rcpt_tos, data):
    msg = email.message_from_bytes(data, policy=email.policy.compat32)
    lines = ["mail_from: " + envelope_from]
    lines += ["rcpt: " + r for r in rcpt_tos]
    for name, value in msg.items():
        lines.append("header " + name + ": " + escape(" ".join(value.split())))
    parts = list(msg.walk()) if msg.is_multipart() else [msg]
    index = 0
    for part in parts:
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        lines.append("part %d %s %s %s %s" % (
            index, part.get_content_type(), part.get_content_charset() or "-",
            (part.get("Content-Transfer-Encoding") or "-").lower(), part.get_filename() or "-"))
        if part.get_filename() is None:
            lines.append("text %d %s" % (index, escape(payload.decode("utf-8", "replace"))))
        else:
            lines.append("data %d %s" % (index, payload.hex()))
        index += 1
    return "\n".join(lines) + "\n"


def note_connection(folder):
    # The server's own check of itself at start comes before the port is told.
    if not os.path.exists(os.path.join(folder, "port")):
        return
    with open(os.path.join(folder, "connections"), "a") as f:
        f.write("connection\n")


def write_port(folder, port):
    tmp = os.path.join(folder, "port.tmp")
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, os.path.join(folder, "port"))


async def raw_server(folder, port, mode):
    async def serve(reader, writer):
        note_connection(folder)
        if mode == "silent":
            await reader.read()
            return
        writer.write(b"220 test ESMTP\r\n")
        while True:
            line = await reader.readline()
            if not line:
                return
            verb = line[:4].upper()
            if verb == b"DATA":
                writer.write(b"354 go ahead\r\n")
                await reader.readuntil(b"\r\n.\r\n")
                writer.close()
                return
            writer.write(b"221 bye\r\n" if verb == b"QUIT" else b"250 ok\r\n")

    server = await asyncio.start_server(serve, "127.0.0.1", port)
    write_port(folder, port)
    async with server:
        await server.serve_forever()


def aiosmtpd_server(folder, port, mode, options):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import SMTP, AuthResult

    mail = os.path.join(folder, "mail")
    os.makedirs(mail, exist_ok=True)

    class Handler:
        count = 0

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if mode == "refuse-rcpt" or address in refused:
                return "550 5.1.1 No such user here"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            base = os.path.join(mail, "%d" % Handler.count)
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            text = summary(envelope.mail_from, envelope.rcpt_tos, envelope.original_content)
            with open(base + ".tmp", "w") as f:
                f.write(text)
            os.rename(base + ".tmp", base + ".txt")
            return "250 Message accepted"

    kwargs = {}
    refused = [options[i + 1] for i, o in enumerate(options) if o == "--refuse"]
    if "--auth" in options:
        user, password = options[options.index("--auth") + 1].split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=ok, handled=False)

        kwargs.update(authenticator=authenticator, auth_require_tls=False)
    if "--starttls" in options:
        import ssl
        at = options.index("--starttls")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(options[at + 1], options[at + 2])
        kwargs.update(tls_context=context, require_starttls=True)

    class CountingSMTP(SMTP):
        def connection_made(self, transport):
            note_connection(folder)
            super().connection_made(transport)

    class CountingController(Controller):
        def factory(self):
            return CountingSMTP(self.handler, **self.SMTP_kwargs)

    controller = CountingController(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    write_port(folder, port)
    try:
        threading.Event().wait()  # Runs until the test kills it.
    finally:
        controller.stop()


def main():
    folder, mode, options = sys.argv[1], sys.argv[2], sys.argv[3:]
    port = free_port()
    if mode in ("silent", "close-after-data"):
        asyncio.run(raw_server(folder, port, mode))
    else:
        aiosmtpd_server(folder, port, mode, options)


if __name__ == "__main__":
    main()
