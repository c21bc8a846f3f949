#!/usr/bin/python3
"""An FTP server on 127.0.0.1 for tests: python3 ftp_test_server.py DIR [MODE [CERT KEY]].

MODE "serve" (the default) is a working server that offers MLSD; "list" is one that knows
neither MLST nor MLSD, so clients list with LIST; "silent" accepts connections and never greets;
"drop" closes every data connection of a download before the first byte; "tls" requires explicit
TLS (AUTH TLS) on the control and data connections, with the certificate CERT and its key KEY;
"ftps" speaks TLS from the first byte (implicit TLS) with them; "proxy" is no FTP server but an
HTTP proxy that tunnels CONNECT requests to 127.0.0.1 (and nowhere else) and appends each
request's target ("127.0.0.1:PORT") as a line to DIR/connects. The FTP modes append every
command line they receive to DIR/commands.
The user "tester" with the password "secret" logs in to DIR/root (created when missing) with
every permission. The server picks a free port and writes it into DIR/port once it listens.
"""
import logging
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def announce(folder, port):
    with open(os.path.join(folder, "port.tmp"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))


def silent(folder):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    announce(folder, listener.getsockname()[1])
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


def pipe(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def tunnel(folder, client):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = client.recv(4096)
        if not chunk:
            client.close()
            return
        request += chunk
    head, rest = request.split(b"\r\n\r\n", 1)
    method, target = head.split(b"\r\n")[0].split(b" ")[:2]
    host, _, port = target.rpartition(b":")
    if method != b"CONNECT" or host != b"127.0.0.1" or not port.isdigit():
        client.sendall(b"HTTP/1.1 403 Forbidden\r\n\r\n")
        client.close()
        return
    with open(os.path.join(folder, "connects"), "a") as f:
        f.write(target.decode() + "\n")
    upstream = socket.create_connection(("127.0.0.1", int(port)))
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    if rest:
        upstream.sendall(rest)
    threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
    pipe(client, upstream)


def proxy(folder):
    listener = socket.create_server(("127.0.0.1", 0))
    announce(folder, listener.getsockname()[1])
    while True:
        client, _ = listener.accept()
        threading.Thread(target=tunnel, args=(folder, client), daemon=True).start()


class RecordingMixin:
    """Appends each command line the server receives to the folder's "commands" file."""

    record_folder = None

    def pre_process_command(self, line, cmd, arg):
        with open(os.path.join(self.record_folder, "commands"), "a") as f:
            f.write(line + "\n")
        super().pre_process_command(line, cmd, arg)


class DroppingDTPHandler(DTPHandler):
    def push_with_producer(self, producer):
        self.close()


class PatientTLSDTPHandler(TLS_DTPHandler):
    """Lets a client begin the data connection's handshake before it sends the transfer command,
    as libcurl does; pyftpdlib would close a data connection that is readable that early."""

    def readable(self):
        if self._ssl_requested and not self._ssl_established:
            return True
        return super().readable()


class ImplicitTLSHandler(TLS_FTPHandler):
    """Starts the handshake at once and greets once it is done."""

    def handle(self):
        self.secure_connection(self.ssl_context)

    def handle_ssl_established(self):
        TLS_FTPHandler.handle(self)


def main():
    folder = sys.argv[1]
    mode = sys.argv[2] if len(sys.argv) > 2 else "serve"
    if mode == "silent":
        silent(folder)
        return
    if mode == "proxy":
        proxy(folder)
        return
    root = os.path.join(folder, "root")
    os.makedirs(root, exist_ok=True)
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user("tester", "secret", root, perm="elradfmwMT")
    handler = FTPHandler
    if mode in ("tls", "ftps"):
        handler = TLS_FTPHandler if mode == "tls" else ImplicitTLSHandler
        handler.certfile = sys.argv[3]
        handler.keyfile = sys.argv[4]
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = PatientTLSDTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.permit_foreign_addresses = False
    if mode == "drop":
        handler.dtp_handler = DroppingDTPHandler
    if mode == "list":
        handler.proto_cmds = {name: info for name, info in handler.proto_cmds.items()
                              if name not in ("MLST", "MLSD")}
    handler = type("Recording" + handler.__name__, (RecordingMixin, handler),
                   {"record_folder": folder})
    server = FTPServer(("127.0.0.1", 0), handler)
    announce(folder, server.socket.getsockname()[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
