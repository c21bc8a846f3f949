#!/ usr / bin / python3
"""An HTTP server on 127.0.0.1 for tests: python3 http_test_server.py DIR [options].

It binds a free port and writes it into DIR/port once it listens. Every POST's
body is kept as DIR/requests/N.body (N from 1) before it is answered. Options:
  --answers 500,500,200  the status of each request in turn, the last one
                         repeated (default 200)
  --silent               read each request and never answer
  --tls CERT KEY         speak HTTPS with this certificate and key
"""
import http.server
import os
import ssl
import sys
import threading
import time

lock = threading.Lock()
state = {"count": 0}


def write_atomically(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.rename(tmp, path)


def make_handler(folder, answers, silent):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length)
            with lock:
                state["count"] += 1
                n = state["count"]
            write_atomically(os.path.join(folder, "requests", "%d.body" % n), body)
            if silent:
                time.sleep(3600)
                return
            status = answers[min(n, len(answers)) - 1]
            self.send_response(status)
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")

        def log_message(self, *args):
            pass

    return Handler


def main():
    folder = sys.argv[1]
    args = sys.argv[2:]
    answers, silent, tls = [200], False, None
    while args:
        if args[0] == "--answers":
            answers = [int(a) for a in args[1].split(",")]
            args = args[2:]
        elif args[0] == "--silent":
            silent = True
            args = args[1:]
        elif args[0] == "--tls":
            tls = (args[1], args[2])
            args = args[3:]
        else:
            sys.exit("unknown option " + args[0])
    os.makedirs(os.path.join(folder, "requests"), exist_ok=True)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(folder, answers, silent))
    server.daemon_threads = True
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    write_atomically(os.path.join(folder, "port"), str(server.server_address[1]).encode())
    server.serve_forever()


if __name__ == "__main__":
    main()
