// icons SVG OUT NAME SIZE...: writes OUT/<SIZE>x<SIZE>/apps/NAME.png for each
// size, the SVG rasterised at that size (SDL2_image's nanosvg, as the game
// draws its pictures). Exit 1 naming the file on any failure.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Exit code 2 stands for wrong usage or a bad size, 1 for a failed file. Sizes are done in turn,
// so PNGs written before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: icons <icon.svg> <out-dir> <name> <size>...\n");
        return 2;
    }
    const std::string svg = argv[1];
    const std::filesystem::path out = argv[2];
    const std::string name = argv[3];
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // atoi gives 0 for text that is not a number, which the lower bound refuses; "64px" still
        // passes as 64.
        if (size < 1 || size > 4096) {
            std::fprintf(stderr, "icons: bad size \"%s\"\n", argv[i]);
            return 2;
        }
        SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
        if (!rw) {
            std::fprintf(stderr, "icons: cannot open %s: %s\n", svg.c_str(), SDL_GetError());
            return 1;
        }
        SDL_Surface* picture = IMG_LoadSizedSVG_RW(rw, size, size);
        // The loader leaves the stream open, so it is closed here before the result is checked, on
        // success and failure alike.
        SDL_RWclose(rw);
        if (!picture || picture->w != size || picture->h != size) {
            std::fprintf(stderr, "icons: cannot rasterise %s at %d px: %s\n", svg.c_str(), size, SDL_GetError());
            if (picture) SDL_FreeSurface(picture);
            return 1;
        }
        const std::string dim = std::to_string(size);
        const std::filesystem::path dir = out / (dim + "x" + dim) / "apps";
        std::error_code ec;
        // With ec this doesn't throw; if the folder is missing, the save below fails and names the
        // file.
        std::filesystem::create_directories(dir, ec);
        const std::string file = (dir / (name + ".png")).string();
        const int saved = IMG_SavePNG(picture, file.c_str());
        // Freed before the result is looked at, so both outcomes release it.
        SDL_FreeSurface(picture);
        if (saved != 0) {
            std::fprintf(stderr, "icons: cannot write %s: %s\n", file.c_str(), SDL_GetError());
            return 1;
        }
    }
    return 0;
}
