/* x-drop-files WINDOW_ID X Y FILE...: drags files onto a point of an X window and drops them,
 * as a file manager does (the XDND protocol: XdndEnter, XdndPosition, XdndDrop, then the
 * text/uri-list of the files as file:// addresses when the target asks for the selection).
 * A FILE that holds "://" is sent as the address it is.
 * X and Y are in the window's own pixels. Ends with 0 when the target said it accepted the
 * drop and finished, 1 otherwise (with what went wrong on standard error), 2 on bad use. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>
#include <sys/time.h>

/* State shared by the whole drag: main fills the atoms, the windows and the address list before
   the first message goes out, because WaitFor may have to serve a selection request from them at
   any moment after that. */
static Display* display;
static Window source, target;
static Atom XdndAware, XdndEnter, XdndPosition, XdndStatus, XdndDrop, XdndFinished, XdndLeave, XdndSelection,
    XdndActionCopy, UriList, Targets;
/* Starts zeroed, so strlen finds the end of the list on the first append too; each file adds one
   line ending in CR LF. */
static char uris[65536];

static void AppendEncoded(const char* path) {
    static const char* unreserved = "-._~/";
    size_t used = strlen(uris);
    if (strstr(path, "://") != NULL) { /* an address already */
        snprintf(uris + used, sizeof uris - used, "%s\r\n", path);
        return;
    }
    used += (size_t)snprintf(uris + used, sizeof uris - used, "file://");
    /* Bytes are read unsigned so that one above 127 prints as two hex digits instead of a
       sign-extended int. The margin of 4 leaves room for a full three-character escape and the
       terminator. */
    for (const unsigned char* c = (const unsigned char*)path; *c != 0 && used + 4 < sizeof uris; ++c) {
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
            strchr(unreserved, *c)) {
            uris[used++] = (char)*c;
        } else {
            used += (size_t)snprintf(uris + used, sizeof uris - used, "%%%02X", *c);
        }
    }
    snprintf(uris + used, sizeof uris - used, "\r\n");
}

/* Flushes after sending, as the message could otherwise sit in Xlib's output buffer. */
static void SendToTarget(Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

static void AnswerSelectionRequest(const XSelectionRequestEvent* request) {
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;
    /* None tells the requestor it was refused, and stays so for a target other than the two
       offered below. */
    reply.xselection.property = None;
    /* An older requestor may name no property; the convention is then to store under the target
       atom. */
    Atom property = request->property != None ? request->property : request->target;
    if (request->target == UriList) {
        XChangeProperty(display, request->requestor, property, UriList, 8, PropModeReplace, (unsigned char*)uris,
                        (int)strlen(uris));
        reply.xselection.property = property;
    } else if (request->target == Targets) {
        /* Format 32 data is passed to Xlib as an array of longs, which Atom matches, whatever the
           width of a long. */
        Atom offered[2] = {Targets, UriList};
        XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char*)offered,
                        2);
        reply.xselection.property = property;
    }
    /* Sent only after the property is written, because the requestor reads it as soon as this
       notice arrives. */
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

/* Waits up to `seconds` for a client message of that type to the source, answering selection
 * requests meanwhile; 1 and the event when it came. */
static int WaitFor(Atom type, double seconds, XEvent* got) {
    struct timeval start, now;
    gettimeofday(&start, NULL);
    for (;;) {
        /* The queue is emptied before select, since events Xlib has already read no longer make
           the socket readable. Events of other kinds are dropped. */
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                AnswerSelectionRequest(&event.xselectionrequest);
            } else if (event.type == ClientMessage && event.xclient.message_type == type) {
                *got = event;
                return 1;
            }
        }
        gettimeofday(&now, NULL);
        /* Measured from the start each round, so answering requests does not extend the limit. */
        double left = seconds - ((now.tv_sec - start.tv_sec) + (now.tv_usec - start.tv_usec) / 1e6);
        if (left <= 0) return 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        /* Splits the rest into whole seconds and microseconds: 3.75 gives 3 and 750000. Whether
           select wakes for input or for the timeout, the loop checks both again. */
        struct timeval wait = {(long)left, (long)((left - (long)left) * 1e6)};
        select(ConnectionNumber(display) + 1, &readable, NULL, NULL, &wait);
    }
}

/* A server timestamp, for owning the selection and stamping the messages. */
static Time ServerTime(void) {
    XSelectInput(display, source, PropertyChangeMask);
    /* Appending nothing leaves the property's content alone but still makes the server send a
       PropertyNotify with its time; the event mask has to be selected first. */
    XChangeProperty(display, source, XA_WM_NAME, XA_STRING, 8, PropModeAppend, (unsigned char*)"", 0);
    XEvent event;
    do {
        XWindowEvent(display, source, PropertyChangeMask, &event);
    } while (event.type != PropertyNotify);
    return event.xproperty.time;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: x-drop-files WINDOW_ID X Y FILE...\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x-drop-files: cannot open the display\n");
        return 1;
    }
    /* Base 0 accepts the window id in decimal or as 0x hexadecimal. */
    target = (Window)strtoul(argv[1], NULL, 0);
    int x = atoi(argv[2]), y = atoi(argv[3]);
    for (int i = 4; i < argc; ++i) AppendEncoded(argv[i]);

    XdndAware = XInternAtom(display, "XdndAware", False);
    XdndEnter = XInternAtom(display, "XdndEnter", False);
    XdndPosition = XInternAtom(display, "XdndPosition", False);
    XdndStatus = XInternAtom(display, "XdndStatus", False);
    XdndDrop = XInternAtom(display, "XdndDrop", False);
    XdndFinished = XInternAtom(display, "XdndFinished", False);
    XdndLeave = XInternAtom(display, "XdndLeave", False);
    XdndSelection = XInternAtom(display, "XdndSelection", False);
    XdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
    UriList = XInternAtom(display, "text/uri-list", False);
    Targets = XInternAtom(display, "TARGETS", False);

    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, target, XdndAware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) !=
            Success ||
        count != 1) {
        fprintf(stderr, "x-drop-files: window %s takes no drops (no XdndAware)\n", argv[1]);
        return 1;
    }
    /* Speaks the lower of the target's version and 5: a target at 4 gets 4, one at 6 gets 5. */
    long version = *(Atom*)data < 5 ? (long)*(Atom*)data : 5;
    XFree(data);

    /* Never mapped; it exists to own the selection and to be the address the target replies to. */
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Time time = ServerTime();
    /* Owned before XdndEnter, as the target may ask for the data from then on. */
    XSetSelectionOwner(display, XdndSelection, source, time);
    int rootX = 0, rootY = 0;
    Window child;
    /* XdndPosition carries root coordinates, so the point is converted from the target's own. */
    XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);

    XEvent reply;
    /* The version sits in the top byte; the low bit left at 0 says that the types are all listed
       in the message itself. */
    SendToTarget(XdndEnter, (long)source, version << 24, (long)UriList, None, None);
    /* Packs x above y: 300 and 200 give 300 * 65536 + 200 = 19661000. */
    SendToTarget(XdndPosition, (long)source, 0, ((long)rootX << 16) | rootY, (long)time, (long)XdndActionCopy);
    if (!WaitFor(XdndStatus, 5, &reply)) {
        fprintf(stderr, "x-drop-files: no XdndStatus from the target\n");
        return 1;
    }
    if ((reply.xclient.data.l[1] & 1) == 0) {
        /* Ends the drag on the target's side, which would otherwise still expect a drop. */
        SendToTarget(XdndLeave, (long)source, 0, 0, 0, 0);
        fprintf(stderr, "x-drop-files: the target does not take the drop here\n");
        return 1;
    }
    SendToTarget(XdndDrop, (long)source, 0, (long)time, 0, 0);
    /* The target fetches the address list during this wait, through AnswerSelectionRequest. */
    if (!WaitFor(XdndFinished, 10, &reply)) {
        fprintf(stderr, "x-drop-files: the target did not finish the drop\n");
        return 1;
    }
    /* The accepted bit in XdndFinished exists only from version 5; with an older target, finishing
       counts as success. */
    if (version >= 5 && (reply.xclient.data.l[1] & 1) == 0) {
        fprintf(stderr, "x-drop-files: the target refused the drop\n");
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
