// The game's own present in a real window on a virtual X server of the
// test's own: what the server shows after each frame is read back through
// SDL's connection (requests run in order, so the read sees every put before
// it) and must be the frame's pixels exactly.
#include <gtest/gtest.h>
// The X headers after gtest's, whose names they would take (None, Bool).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/window_present.h"

namespace {

class WindowPresent : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number of the display it took, then a new line.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (install xvfb)";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("present", 0, 0, 320, 200, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
        display_ = info.info.x11.display;
        xwindow_ = info.info.x11.window;
        settle();
    }

    void TearDown() override {
        // The window first: its surface may draw into the present's buffers.
        if (window_) SDL_DestroyWindow(window_);
        present_.reset();
        SDL_Quit();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

    // Events handled, so SDL knows the window's size and has it mapped.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {}
            SDL_Delay(10);
        }
    }

    // Draws frame `n` into the window's surface: colours that differ from
    // pixel to pixel and from frame to frame.
    static void draw(SDL_Surface* s, int n) {
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                row[x] = SDL_MapRGB(s->format, uint8_t(x * 3 + n * 40), uint8_t(y * 5 + n * 17), uint8_t((x ^ y) + n * 90));
        }
    }

    // The pixels of the window as the server shows them, in the surface's
    // layout, against those of `s`: the number of pixels that differ.
    int differing(const SDL_Surface* s) {
        XImage* im = XGetImage(display_, xwindow_, 0, 0, unsigned(s->w), unsigned(s->h), AllPlanes, ZPixmap);
        if (!im) return -1;
        int off = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((XGetPixel(im, x, y) & 0xffffff) != (row[x] & 0xffffff)) ++off;
        }
        XDestroyImage(im);
        return off;
    }

    pid_t server_ = -1;
    SDL_Window* window_ = nullptr;
    Display* display_ = nullptr;
    Window xwindow_ = 0;
    std::unique_ptr<pb::window_present> present_;
};

TEST_F(WindowPresent, TheServerShowsEachFrameAsDrawnBothWays) {
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared memory" : "sent with the request");
        present_ = pb::window_present::open(window_, shared);
        ASSERT_NE(present_, nullptr);
        EXPECT_EQ(std::string(present_->how()).find("shared memory") != std::string::npos, shared) << present_->how();
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        ASSERT_NE(s, nullptr);
        const void* sdl_pixels = s->pixels;
        std::vector<const void*> drawn_into;
        for (int n = 0; n < 5; ++n) {
            draw(s, n);
            std::vector<uint32_t> frame(static_cast<uint32_t*>(s->pixels),
                                        static_cast<uint32_t*>(s->pixels) + s->h * s->pitch / 4);
            const void* frame_pixels = s->pixels;
            ASSERT_TRUE(present_->show(s));
            drawn_into.push_back(s->pixels);
            // What the server shows is this frame, whichever buffer the
            // surface draws the next one into.
            void* next = s->pixels;
            s->pixels = frame.data();
            EXPECT_EQ(differing(s), 0) << "frame " << n;
            s->pixels = next;
            if (!shared) {
                EXPECT_EQ(s->pixels, frame_pixels);
            }
        }
        if (shared) {
            // Two buffers in turn, neither of them SDL's.
            EXPECT_NE(drawn_into[0], drawn_into[1]);
            EXPECT_EQ(drawn_into[0], drawn_into[2]);
            EXPECT_EQ(drawn_into[1], drawn_into[3]);
            EXPECT_NE(drawn_into[0], sdl_pixels);
            EXPECT_NE(drawn_into[1], sdl_pixels);
            // Frames in a row, each freeing the buffer it reuses through the
            // fence alone.
            for (int n = 0; n < 30; ++n) {
                draw(s, n);
                ASSERT_TRUE(present_->show(s));
            }
            EXPECT_EQ(present_->round_trips(), 0);
        } else {
            present_.reset();
        }
    }
}

TEST_F(WindowPresent, AResizedWindowShowsItsNewSize) {
    present_ = pb::window_present::open(window_);
    ASSERT_NE(present_, nullptr);
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    draw(s, 1);
    ASSERT_TRUE(present_->show(s));
    for (const auto& [w, h] : {std::pair{480, 300}, std::pair{200, 120}}) {
        SDL_SetWindowSize(window_, w, h);
        settle();
        s = SDL_GetWindowSurface(window_);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->w, w);
        ASSERT_EQ(s->h, h);
        for (int n = 2; n < 4; ++n) {
            draw(s, n);
            const std::vector<uint32_t> frame(static_cast<uint32_t*>(s->pixels),
                                              static_cast<uint32_t*>(s->pixels) + s->h * s->pitch / 4);
            ASSERT_TRUE(present_->show(s));
            void* next = s->pixels;
            s->pixels = const_cast<uint32_t*>(frame.data());
            EXPECT_EQ(differing(s), 0) << w << "x" << h << " frame " << n;
            s->pixels = next;
        }
    }
}

}  // namespace
