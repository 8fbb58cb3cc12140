#!/usr/bin/env python3
"""An HTTPS server on loopback for the update tests.

Serves what the file <control>/replies.json says, per request path ("*" for
any other path), and appends every request it gets to <control>/requests.jsonl.
Listens on 127.0.0.1, on --port or else a free port; prints the port, then
serves until killed.

A reply is an object:
  {"status": 200, "body": "...", "headers": {"Name": "value"}}
  {"hang": true}                      accept, read the request, never answer
  {"status": 200, "fill": "x", "size": N}          a body of N bytes
  {"status": 200, "fill": "x", "chunked": true}    an endless chunked body
  {"flood": "headers"}                an endless run of header lines
  {"flood": "status"}                 an endless status line
  {"interim": [103], "status": 200, "body": "..."}  informational replies first
  {"status": 200, "body": "...", "framing": "chunked"}  the body in small chunks;
      "length" (Content-Length) or "close" (until the connection closes) otherwise
  ... "cut": "reset" | "close"       only half the body, then a reset (RST) or a
      plain close of the connection; a chunked body lacks its last chunk
  {"raw": "HTTP/1.1 200 OK\r\n..."}   these bytes (code points 0-255) as the whole
      reply, then a close of the connection
The server name each TLS client asked for (SNI) goes to <control>/sni.jsonl.
A streamed reply records how many body bytes it could send in
<control>/streamed.jsonl, a flood in <control>/flooded.jsonl.

With "stallHandshakes": N at the top of replies.json, the first N connections
are accepted but their TLS handshake is never answered; each is recorded in
<control>/stalled.jsonl once the client closes it.
"""
import argparse
import http.server
import json
import os
import socket
import ssl
import struct
import termios
import fcntl
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--control", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    lock = threading.Lock()

    def append(name, record):
        with lock, open(os.path.join(args.control, name), "a") as f:
            f.write(json.dumps(record) + "\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            append("requests.jsonl", {"requestLine": self.requestline,
                                      "headers": [[k, v] for k, v in self.headers.items()]})
            with open(os.path.join(args.control, "replies.json")) as f:
                replies = json.load(f)
            path = self.path.split("?")[0]
            reply = replies.get(path, replies.get("*", {"status": 404, "body": ""}))
            if "flood" in reply:
                self.flood(reply["flood"])
                return
            if "raw" in reply:
                self.wfile.write(reply["raw"].encode("latin-1"))
                self.wfile.flush()
                self.close_connection = True
                return
            for status in reply.get("interim", []):
                self.wfile.write(b"HTTP/1.1 %d Early Hints\r\n"
                                 b"Link: </style.css>; rel=preload\r\n\r\n" % status)
            if reply.get("hang"):
                # Wait for the client to give up and close.
                try:
                    while self.rfile.read(1):
                        pass
                except OSError:
                    pass
                self.close_connection = True
                return
            self.send_response(reply.get("status", 200))
            for k, v in reply.get("headers", {}).items():
                self.send_header(k, v)
            if "fill" in reply:
                self.stream(reply)
                return
            if "framing" in reply:
                self.framed(reply)
                return
            body = reply.get("body", "").encode("utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def stream(self, reply):
            chunk = (reply["fill"] * 65536)[:65536].encode("utf-8")
            chunked = reply.get("chunked", False)
            size = reply.get("size")
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(size))
            self.end_headers()
            sent = 0
            try:
                while chunked or sent < size:
                    part = chunk if chunked else chunk[:size - sent]
                    if chunked:
                        self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
                    else:
                        self.wfile.write(part)
                    self.wfile.flush()
                    sent += len(part)
            except (OSError, ssl.SSLError):
                pass
            append("streamed.jsonl", {"sent": sent})
            self.close_connection = True

        def framed(self, reply):
            body = reply.get("body", "").encode("utf-8")
            framing, cut = reply["framing"], reply.get("cut")
            if framing == "chunked":
                self.send_header("Transfer-Encoding", "chunked")
            elif framing == "length":
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            sent = body[:len(body) // 2] if cut else body
            if framing == "chunked":
                pieces = [sent[i:i + 7] for i in range(0, len(sent), 7)]
                self.wfile.write(b"".join(b"%x\r\n%s\r\n" % (len(p), p) for p in pieces))
                if not cut:
                    self.wfile.write(b"0\r\n\r\n")
            else:
                self.wfile.write(sent)
            self.wfile.flush()
            self.close_connection = True
            if cut == "reset":
                # Once the client has taken what was sent, close with a reset.
                while fcntl.ioctl(self.connection.fileno(), termios.TIOCOUTQ, b"\0" * 4) != b"\0" * 4:
                    threading.Event().wait(0.01)
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                           struct.pack("ii", 1, 0))
                self.connection.reset = True

        def flood(self, what):
            line = b"X-Fill: " + b"x" * 1000 + b"\r\n" if what == "headers" else b"x" * 4096
            head = b"HTTP/1.1 200 OK\r\n" if what == "headers" else b"HTTP/1.1 200 "
            sent = 0
            try:
                self.wfile.write(head)
                while True:
                    self.wfile.write(line)
                    sent += len(line)
            except (OSError, ssl.SSLError):
                pass
            append("flooded.jsonl", {"sent": sent})
            self.close_connection = True

    stalls = {"replies": None, "count": 0}

    class Server(http.server.ThreadingHTTPServer):
        def finish_request(self, request, client_address):
            with open(os.path.join(args.control, "replies.json")) as f:
                text = f.read()
            with lock:
                if text != stalls["replies"]:  # counted afresh for new replies
                    stalls.update(replies=text, count=0)
                stall = stalls["count"] < json.loads(text).get("stallHandshakes", 0)
                stalls["count"] += stall
            if stall:
                # Take the client's hello and never answer; wait for it to hang up.
                try:
                    while os.read(request.fileno(), 4096):
                        pass
                except OSError:
                    pass
                append("stalled.jsonl", {"closed": True})
                return
            super().finish_request(request, client_address)

        def shutdown_request(self, request):
            if getattr(request, "reset", False):
                self.close_request(request)  # no FIN first: the lingerless close resets
            else:
                super().shutdown_request(request)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    context.sni_callback = lambda _, name, __: name and append("sni.jsonl", {"name": name})
    server = Server(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.handle_error = lambda request, address: None  # failed handshakes are expected
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
