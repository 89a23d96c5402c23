// The scalar stepping paths (see zor_render_steps.h): group_scalar over the
// volume as passed and over the bricks, each with the pre-hit skips of
// zor_render_skip.h, compiled into their tile tracers.
#include "zor_render_steps.h"

#include "zor_render_skip.h"

namespace zor_render {

void trace_tile_linear(const View &v, const Image &im, const LinearVolume &vol,
                       const CellMax *cm, int r0, int c0) {
    trace_tile(v, im, r0, c0, skip_cold_then(v, cm, [&](Lane &l, int64_t k) {
                   return group_scalar(v, vol, l, k);
               }));
}

void trace_tile_bricks(const View &v, const Image &im, const BrickVolume &vol,
                       const CellMax *cm, int r0, int c0) {
    trace_tile(v, im, r0, c0, skip_cold_then(v, cm, [&](Lane &l, int64_t k) {
                   return group_scalar(v, vol, l, k);
               }));
}

}  // namespace zor_render
