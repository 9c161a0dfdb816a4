#!/usr/bin/env python3
"""Drops a file on the X screen at a point, as a file manager does: the XDND protocol.

    xdnd-drop.py FILE X Y RESULT

Under Wine a drop made by OLE inside Wine reaches only windows that registered an OLE drop
target, not those that only accept WM_DROPFILES; a drop from an X program is what Wine turns
into WM_DROPFILES for such a window. The end-to-end scenarios start this script from the
Windows side. X and Y are screen coordinates (the Wine virtual desktop fills the X screen from
its top-left corner). RESULT is written when the exchange ends: "accepted=0|1 finished=0|1".
Only the X library is used, through ctypes, so that nothing needs to be installed.
"""
import ctypes
import ctypes.util
import sys
import time
from urllib.parse import quote

xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")

Atom = Window = ctypes.c_ulong


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XSelectionRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", Window), ("requestor", Window),
                ("selection", Atom), ("target", Atom), ("property", Atom), ("time", ctypes.c_ulong)]


class XSelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", Window), ("selection", Atom),
                ("target", Atom), ("property", Atom), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent),
                ("xselectionrequest", XSelectionRequestEvent), ("xselection", XSelectionEvent),
                ("pad", ctypes.c_long * 24)]


ClientMessage, SelectionRequest, SelectionNotify = 33, 30, 31
PropModeReplace, NoEventMask = 0, 0

xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XCreateSimpleWindow.restype = Window
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
xlib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, Atom, Window, ctypes.c_ulong]
xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(Window)]
xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                    Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_void_p)]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
xlib.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int, ctypes.c_int,
                                 ctypes.c_char_p, ctypes.c_int]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]


def main():
    path, x, y, result = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    outcome = {"accepted": 0, "finished": 0}
    dpy = xlib.XOpenDisplay(None)
    if not dpy:
        open(result, "w").write("accepted=0 finished=0 nodisplay\n")
        return 1
    root = xlib.XDefaultRootWindow(dpy)
    atom = lambda name: xlib.XInternAtom(dpy, name.encode(), 0)
    aware, selection = atom("XdndAware"), atom("XdndSelection")
    uri_list, copy = atom("text/uri-list"), atom("XdndActionCopy")
    payload = ("file://" + quote(path) + "\r\n").encode()

    source = xlib.XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0)
    xlib.XSetSelectionOwner(dpy, selection, source, 0)

    # The innermost window under the point that takes drops.
    target, win = 0, root
    while win:
        if is_aware(dpy, win, aware):
            target = win
        cx, cy, child = ctypes.c_int(), ctypes.c_int(), Window()
        xlib.XTranslateCoordinates(dpy, root, win, x, y, ctypes.byref(cx), ctypes.byref(cy), ctypes.byref(child))
        win = child.value
    if not target:
        open(result, "w").write("accepted=0 finished=0 notarget\n")
        return 1

    def send(name, l1=0, l2=0, l3=0, l4=0):
        ev = XEvent()
        ev.xclient.type = ClientMessage
        ev.xclient.window = target
        ev.xclient.message_type = atom(name)
        ev.xclient.format = 32
        ev.xclient.l[:] = [source, l1, l2, l3, l4]
        xlib.XSendEvent(dpy, target, 0, NoEventMask, ctypes.byref(ev))
        xlib.XFlush(dpy)

    def pump(seconds, until=None):
        end = time.time() + seconds
        ev = XEvent()
        while time.time() < end:
            while xlib.XPending(dpy):
                xlib.XNextEvent(dpy, ctypes.byref(ev))
                if ev.type == SelectionRequest:
                    answer(dpy, ev.xselectionrequest, uri_list, payload)
                elif ev.type == ClientMessage:
                    kind = ev.xclient.message_type
                    if kind == atom("XdndStatus"):
                        outcome["accepted"] = ev.xclient.l[1] & 1
                        outcome["status"] = 1
                    elif kind == atom("XdndFinished"):
                        outcome["finished"] = 1
            if until and until():
                return
            time.sleep(0.02)

    send("XdndEnter", 5 << 24, uri_list)
    pump(0.5)
    send("XdndPosition", 0, (x << 16) | y, 0, copy)
    pump(3, lambda: "status" in outcome)
    if outcome["accepted"]:
        send("XdndDrop", 0, 0)
        pump(5, lambda: outcome["finished"])
    else:
        send("XdndLeave")
        pump(0.2)
    xlib.XCloseDisplay(dpy)
    open(result, "w").write("accepted=%d finished=%d\n" % (outcome["accepted"], outcome["finished"]))
    return 0


def is_aware(dpy, win, aware):
    kind, fmt, n, after, data = Atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    if xlib.XGetWindowProperty(dpy, win, aware, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                               ctypes.byref(n), ctypes.byref(after), ctypes.byref(data)) != 0:
        return False
    if data.value:
        xlib.XFree(data)
    return kind.value != 0


def answer(dpy, req, uri_list, payload):
    ev = XEvent()
    ev.xselection.type = SelectionNotify
    ev.xselection.requestor = req.requestor
    ev.xselection.selection = req.selection
    ev.xselection.target = req.target
    ev.xselection.time = req.time
    ev.xselection.property = 0
    if req.target == uri_list and req.property:
        xlib.XChangeProperty(dpy, req.requestor, req.property, uri_list, 8, PropModeReplace, payload, len(payload))
        ev.xselection.property = req.property
    xlib.XSendEvent(dpy, req.requestor, 0, NoEventMask, ctypes.byref(ev))
    xlib.XFlush(dpy)


if __name__ == "__main__":
    sys.exit(main())
