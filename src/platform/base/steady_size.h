#pragma once

namespace pb {

// How long a picture has been drawn at one whole-pixel size, and the picture
// rasterised at exactly that size once it has kept it (the renderer's
// texture, opaque to the rest): drawn at its own size, a copy scales nothing.
struct steady_size {
    int w = 0, h = 0;
    int frames = 0;
    const void* exact = nullptr;
    bool never = false;  // no exact raster can be made (a PNG, a missing picture)
};

}  // namespace pb
