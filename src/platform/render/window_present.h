#pragma once
// The window's pixels shown without SDL's present, for SDL's software
// renderer on X11. SDL puts the frame from shared memory and then waits for
// the server (XSync), so that the next frame cannot overwrite pixels the
// server has not read yet; that round trip costs a reply, and the X library
// allocates every reply it reads: three mallocs a frame, and the game waits
// for the server's copy.
//
// Here the window's surface draws into two buffers of shared memory in turn:
// while the server copies one, the game draws the next frame into the other.
// After each frame's put the server is asked to copy that frame's number from
// one pixel of a shared pixmap to another; the requests run in order, so once
// the number shows in the client's view of that memory, the server is done
// with the frame. Nothing is read from the connection and nothing allocated.
// Where the server has no shared pixmaps, the frame goes down the connection
// with the request instead (XPutImage without shared memory), which needs no
// wait at all, at the cost of copying it into the socket.
#include <SDL_video.h>

#include <memory>

namespace pb {

class window_present {
public:
    // Null where the window is not an X11 one or the X library cannot be
    // loaded. Without `shared_memory` frames are always sent with the request.
    static std::unique_ptr<window_present> open(SDL_Window* window, bool shared_memory = true);
    // After the window is destroyed: its surface may draw into buffers of this.
    ~window_present();
    window_present(const window_present&) = delete;
    window_present& operator=(const window_present&) = delete;

    // Sends the whole of `s` (the window's surface) to the window and points
    // `s` at the pixels to draw the next frame into; false, sending nothing,
    // when `s` does not match the window (the caller then presents through SDL).
    bool show(SDL_Surface* s);
    // How frames are sent, for the log.
    const char* how() const;
    // The frames whose buffer the fence did not free in time, so that the
    // server was asked outright (a round trip); 0 while the fence works.
    int round_trips() const;

private:
    window_present() = default;
    struct x11;
    std::unique_ptr<x11> x_;
};

}  // namespace pb
