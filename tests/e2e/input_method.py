#!/usr/bin/env python3
"""A stand-in for IBus, the desktop's input method, on a D-Bus bus.

    input_method.py BUS_ADDRESS LOG

It owns IBus's name on the bus at BUS_ADDRESS and answers as IBus does to a
program that types: an input context for each program that asks, and a
verdict on every key sent to it. Like a Japanese engine in kana mode, it
takes the printable keys (letters, digits, the space bar) for its own text,
so a program that sends it its keys never gets those; Return, Esc, the
arrows and the function keys it gives back. LOG gets a line a request:
"context NAME" and "key KEYSYM taken|passed". "ready" is printed once the
name is owned.
"""
import sys

from jeepney import HeaderFields, MessageFlag, MessageType, new_method_return
from jeepney.bus_messages import message_bus
from jeepney.io.blocking import open_dbus_connection

IBUS_NAME = "org.freedesktop.IBus"
CONTEXT_PATH = "/org/freedesktop/IBus/InputContext_1"
REPLACE_EXISTING = 0x2
DO_NOT_QUEUE = 0x4
PRIMARY_OWNER = 1


def takes(keysym):
    """Whether a kana-mode engine keeps this key: printable ASCII."""
    return 0x20 <= keysym <= 0x7E


def serve(address, log):
    connection = open_dbus_connection(bus=address)
    reply = connection.send_and_get_reply(message_bus.RequestName(IBUS_NAME, REPLACE_EXISTING | DO_NOT_QUEUE))
    if reply.body[0] != PRIMARY_OWNER:
        sys.exit(f"input_method: cannot own {IBUS_NAME}")
    print("ready", flush=True)
    while True:
        message = connection.receive()
        if message.header.message_type != MessageType.method_call:
            continue
        member = message.header.fields.get(HeaderFields.member)
        if member == "CreateInputContext":
            log.write(f"context {message.body[0]}\n")
            answer = new_method_return(message, "o", (CONTEXT_PATH,))
        elif member == "ProcessKeyEvent":
            keysym = message.body[0]
            taken = takes(keysym)
            log.write(f"key {keysym:#x} {'taken' if taken else 'passed'}\n")
            answer = new_method_return(message, "b", (taken,))
        else:
            answer = new_method_return(message)
        log.flush()
        if not message.header.flags & MessageFlag.no_reply_expected:
            connection.send(answer)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "a", encoding="utf-8") as log:
        serve(sys.argv[1], log)


if __name__ == "__main__":
    main()
