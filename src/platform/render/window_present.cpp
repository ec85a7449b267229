#include "platform/render/window_present.h"

#include <SDL_loadso.h>
#include <SDL_syswm.h>
#include <SDL_timer.h>

#include <atomic>
#include <cstring>

#include "platform/base/log.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(__linux__)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sched.h>
#include <time.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#define PB_OWN_X11_PRESENT 1
#endif

namespace pb {

#if PB_OWN_X11_PRESENT

namespace {

// Frame numbers as a pixel of depth 24 keeps them: 24 bits, compared modulo.
constexpr uint32_t k_number_mask = 0xffffff;
// Pixels of the fence pixmap holding the numbers to copy, one per frame in
// turn; the last pixel is where the server copies them to.
constexpr int k_number_slots = 4;
// How long a frame waits for the server before asking it outright (XSync).
constexpr uint64_t k_fence_patience_ms = 250;

// Set by the error handler held around the requests of the set-up that a
// server may refuse (an X error is otherwise the end of the process).
bool g_attach_failed = false;
int note_attach_error(Display*, XErrorEvent*) {
    g_attach_failed = true;
    return 0;
}

}  // namespace

// The X library and its shared-memory extension are SDL's: loaded by name as
// SDL loads them, so the game links against no window system of its own.
struct window_present::x11 {
    void* xlib = nullptr;
    void* xext = nullptr;
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int depth = 0;
    unsigned long red = 0, green = 0, blue = 0;
    bool shared = false;  // frames in shared memory (else sent with the request)

    Status (*get_window_attributes)(Display*, Window, XWindowAttributes*) = nullptr;
    GC (*create_gc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
    int (*free_gc)(Display*, GC) = nullptr;
    Status (*init_image)(XImage*) = nullptr;
    int (*put_image)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int) = nullptr;
    int (*copy_area)(Display*, Drawable, Drawable, GC, int, int, unsigned int, unsigned int, int, int) = nullptr;
    int (*free_pixmap)(Display*, Pixmap) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
    Bool (*shm_query_version)(Display*, int*, int*, Bool*) = nullptr;
    int (*shm_pixmap_format)(Display*) = nullptr;
    Bool (*shm_attach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*shm_detach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*shm_put_image)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool) = nullptr;
    Pixmap (*shm_create_pixmap)(Display*, Drawable, char*, XShmSegmentInfo*, unsigned int, unsigned int, unsigned int) =
        nullptr;

    // A segment of shared memory the server has attached.
    struct segment {
        XShmSegmentInfo info{};
        size_t size = 0;
        bool attached = false;
    };
    // The two frame buffers, the image describing each and the number of the
    // frame last put from each (0: none yet).
    segment frames[2];
    XImage images[2]{};
    uint32_t put_as[2] = {0, 0};
    int drawing = 0;  // the buffer the surface draws into
    int w = 0, h = 0, pitch = 0;
    segment fence_memory;
    Pixmap fence = 0;
    uint32_t number = 0;  // the last frame's
    int round_trips = 0;  // waits the fence did not end, which asked the server outright

    // What the connection takes as it is, when not in shared memory.
    XImage sent{};
    const void* sent_of = nullptr;

    ~x11() {
        release_frames();
        if (fence) free_pixmap(display, fence);
        release(fence_memory);
        if (gc) free_gc(display, gc);
        if (display) flush(display);
        if (xext) SDL_UnloadObject(xext);
        if (xlib) SDL_UnloadObject(xlib);
    }

    template <class F>
    static bool load(void* lib, F& f, const char* name) {
        f = lib ? reinterpret_cast<F>(SDL_LoadFunction(lib, name)) : nullptr;
        return f != nullptr;
    }

    // Whether the server carried out what `request` sends without an error,
    // which would otherwise end the process: set-up only (it waits twice).
    template <class F>
    bool server_takes(F&& request) {
        sync(display, False);  // errors of earlier requests are not this one's
        g_attach_failed = false;
        XErrorHandler before = set_error_handler(note_attach_error);
        request();
        sync(display, False);
        set_error_handler(before);
        return !g_attach_failed;
    }

    // A segment of `size` bytes, attached by the server (which only reads it
    // when `read_only`); false when the server cannot (a remote display, or
    // one run by a user who may not open the game's memory).
    bool attach(segment& s, size_t size, bool read_only) {
        s = segment{};
        s.info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (s.info.shmid < 0) return false;
        void* at = shmat(s.info.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(s.info.shmid, IPC_RMID, nullptr);
            return false;
        }
        s.info.shmaddr = static_cast<char*>(at);
        s.info.readOnly = read_only ? True : False;
        s.size = size;
        bool sent_ok = false;
        const bool taken = server_takes([&] { sent_ok = shm_attach(display, &s.info); });
        // Gone once both sides let go of it, however the game ends.
        shmctl(s.info.shmid, IPC_RMID, nullptr);
        s.attached = sent_ok && taken;
        if (!s.attached) {
            shmdt(s.info.shmaddr);
            s = segment{};
        }
        return s.attached;
    }

    void release(segment& s) {
        if (s.attached) shm_detach(display, &s.info);  // requests run in order: after every put from it
        if (s.info.shmaddr) shmdt(s.info.shmaddr);
        s = segment{};
    }

    void release_frames() {
        for (int b = 0; b < 2; ++b) release(frames[b]);
        put_as[0] = put_as[1] = 0;
        w = h = pitch = 0;
    }

    uint32_t fenced() const {
        auto* px = reinterpret_cast<uint32_t*>(fence_memory.info.shmaddr);
        return std::atomic_ref<uint32_t>(px[k_number_slots]).load(std::memory_order_acquire) & k_number_mask;
    }

    // Whether the server is done with frame `n` (0: no frame): numbers count
    // up modulo 2^24 and frames finish in order.
    bool finished(uint32_t n) const { return n == 0 || ((fenced() - n) & k_number_mask) < (k_number_mask + 1) / 2; }

    // Waits (almost never: the buffer was put two frames ago) by yielding
    // for a moment, for a server on the same core, then sleeping in short
    // steps, so a slow server is not waited for at a core's full use.
    void wait_for(uint32_t n) {
        if (finished(n)) return;
        const uint64_t start = SDL_GetTicks64();
        for (int tries = 0; !finished(n); ++tries) {
            if (SDL_GetTicks64() - start > k_fence_patience_ms) {
                ++round_trips;
                sync(display, False);  // every request, the fence's copy included, has run
                return;
            }
            if (tries < 64) {
                sched_yield();
            } else {
                const timespec step{0, 200 * 1000};
                nanosleep(&step, nullptr);
            }
        }
    }

    bool describe(XImage& im, char* data, int iw, int ih, int ipitch) const {
        im = XImage{};
        im.width = iw;
        im.height = ih;
        im.format = ZPixmap;
        im.data = data;
        im.byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
        im.bitmap_unit = 32;
        im.bitmap_bit_order = im.byte_order;
        im.bitmap_pad = 32;
        im.depth = depth;
        im.bytes_per_line = ipitch;
        im.bits_per_pixel = 32;
        im.red_mask = red;
        im.green_mask = green;
        im.blue_mask = blue;
        return init_image(&im) != 0;
    }

    // Two frame buffers for a surface of this size, the current frame copied
    // into the first; false, keeping the old ones, when the server cannot
    // attach them.
    bool make_frames(const SDL_Surface* s) {
        const size_t size = size_t(s->pitch) * size_t(s->h);
        segment made[2];
        XImage described[2]{};
        for (int b = 0; b < 2; ++b)
            if (!attach(made[b], size, true) || !describe(described[b], made[b].info.shmaddr, s->w, s->h, s->pitch)) {
                release(made[0]);
                release(made[1]);
                return false;
            }
        std::memcpy(made[0].info.shmaddr, s->pixels, size);
        release_frames();  // after the copy: the surface may have drawn into them
        for (int b = 0; b < 2; ++b) {
            frames[b] = made[b];
            images[b] = described[b];
            images[b].obdata = reinterpret_cast<char*>(&frames[b].info);
        }
        drawing = 0;
        w = s->w;
        h = s->h;
        pitch = s->pitch;
        return true;
    }

    bool show_shared(SDL_Surface* s) {
        if (s->pixels != frames[drawing].info.shmaddr || s->w != w || s->h != h || s->pitch != pitch) {
            // A new surface (the first frame, or a resize): the old buffers
            // are no longer drawn into.
            if (!make_frames(s)) return false;
        }
        number = (number + 1) & k_number_mask;
        if (number == 0) number = 1;
        shm_put_image(display, window, gc, &images[drawing], 0, 0, 0, 0, unsigned(w), unsigned(h), False);
        // Slot `number % k_number_slots` was last written k_number_slots
        // frames ago, which the server has long finished (see below).
        auto* px = reinterpret_cast<uint32_t*>(fence_memory.info.shmaddr);
        const int slot = int(number % k_number_slots);
        px[slot] = number;
        copy_area(display, fence, fence, gc, slot, 0, 1, 1, k_number_slots, 0);
        flush(display);
        put_as[drawing] = number;
        drawing ^= 1;
        wait_for(put_as[drawing]);  // the frame before this one, almost always done
        s->pixels = frames[drawing].info.shmaddr;
        return true;
    }

    void show_sent(SDL_Surface* s) {
        if (s->pixels != sent_of || s->w != sent.width || s->h != sent.height || s->pitch != sent.bytes_per_line) {
            sent_of = nullptr;
            if (!describe(sent, static_cast<char*>(s->pixels), s->w, s->h, s->pitch)) return;
            sent_of = s->pixels;
        }
        put_image(display, window, gc, &sent, 0, 0, 0, 0, unsigned(s->w), unsigned(s->h));
        flush(display);
    }
};

std::unique_ptr<window_present> window_present::open(SDL_Window* window, bool shared_memory) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto x = std::make_unique<x11>();
    x->xlib = SDL_LoadObject("libX11.so.6");
    void* l = x->xlib;
    if (!x11::load(l, x->get_window_attributes, "XGetWindowAttributes") || !x11::load(l, x->create_gc, "XCreateGC") ||
        !x11::load(l, x->free_gc, "XFreeGC") || !x11::load(l, x->init_image, "XInitImage") ||
        !x11::load(l, x->put_image, "XPutImage") || !x11::load(l, x->copy_area, "XCopyArea") ||
        !x11::load(l, x->free_pixmap, "XFreePixmap") || !x11::load(l, x->flush, "XFlush") ||
        !x11::load(l, x->sync, "XSync") || !x11::load(l, x->set_error_handler, "XSetErrorHandler")) {
        PB_LOG_DEBUG("present: SDL's (the X library cannot be loaded: %s)", SDL_GetError());
        return nullptr;
    }
    x->display = info.info.x11.display;
    x->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (!x->get_window_attributes(x->display, x->window, &attributes) || !attributes.visual) return nullptr;
    x->depth = attributes.depth;
    x->red = attributes.visual->red_mask;
    x->green = attributes.visual->green_mask;
    x->blue = attributes.visual->blue_mask;
    XGCValues values{};
    values.graphics_exposures = False;
    x->gc = x->create_gc(x->display, x->window, GCGraphicsExposures, &values);
    if (!x->gc) return nullptr;

    // Shared memory, where the server has shared pixmaps for the fence.
    x->xext = SDL_LoadObject("libXext.so.6");
    void* e = x->xext;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    if (shared_memory && x11::load(e, x->shm_query_version, "XShmQueryVersion") && x11::load(e, x->shm_pixmap_format, "XShmPixmapFormat") &&
        x11::load(e, x->shm_attach, "XShmAttach") && x11::load(e, x->shm_detach, "XShmDetach") &&
        x11::load(e, x->shm_put_image, "XShmPutImage") && x11::load(e, x->shm_create_pixmap, "XShmCreatePixmap") &&
        x->shm_query_version(x->display, &major, &minor, &pixmaps) && pixmaps &&
        x->shm_pixmap_format(x->display) == ZPixmap &&
        x->attach(x->fence_memory, size_t(k_number_slots + 1) * 4, false)) {
        std::memset(x->fence_memory.info.shmaddr, 0, x->fence_memory.size);
        x11& xr = *x;
        if (!xr.server_takes([&] {
                xr.fence = xr.shm_create_pixmap(xr.display, xr.window, xr.fence_memory.info.shmaddr,
                                                &xr.fence_memory.info, k_number_slots + 1, 1, unsigned(xr.depth));
            }))
            xr.fence = 0;  // the server refused it: no pixmap to free
        x->shared = x->fence != 0;
    }
    std::unique_ptr<window_present> p(new window_present());
    p->x_ = std::move(x);
    PB_LOG_DEBUG("present: the game's own, %s", p->how());
    return p;
}

window_present::~window_present() = default;

bool window_present::show(SDL_Surface* s) {
    x11& x = *x_;
    if (!s || !s->pixels || s->format->BytesPerPixel != 4 || s->format->Rmask != x.red || s->format->Gmask != x.green ||
        s->format->Bmask != x.blue)
        return false;
    if (x.shared && x.show_shared(s)) return true;
    if (x.shared) {
        // The server took no more frame buffers (shared memory full): the
        // frame goes down the connection from now on.
        x.shared = false;
        PB_LOG_INFO("present: frames sent with the request from now on (no shared memory for a %dx%d frame)", s->w, s->h);
    }
    x.show_sent(s);
    return true;
}

int window_present::round_trips() const { return x_->round_trips; }

const char* window_present::how() const {
    return x_->shared ? "X11 shared memory in two buffers, fenced without a round trip"
                      : "X11, each frame sent with its request";
}

#else

struct window_present::x11 {};

std::unique_ptr<window_present> window_present::open(SDL_Window*, bool) { return nullptr; }
window_present::~window_present() = default;
bool window_present::show(SDL_Surface*) { return false; }
const char* window_present::how() const { return "SDL's"; }
int window_present::round_trips() const { return 0; }

#endif

}  // namespace pb
