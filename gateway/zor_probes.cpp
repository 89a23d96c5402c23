// Diagnostic probes: command numbers of 0.06 and below read the first value of
// argument 2 in one of six ways and return it as a 1-by-1 array, so that host
// code can see how its values reach the module.
#include <cstring>

#include "zor_bigendian.h"
#include "zor_gateway.h"

void zor_HandleProbe(ZorCall &c) {
    const int band = c.id - ZOR_PROBE_BASE;
    const int32_t one_by_one[2] = {1, 1};
    if (band == 1) {
        double v = zor_ArgScalar(c, 2, "value");
        double *out = zor_NewDouble(c, 1, 1, 1);
        out[0] = v + v;
        return;
    }
    ZorBytes b = zor_ArgBytes(c, 2, "value");
    if (b.n < 4)
        zor_Fail(c, ZOR_ERR_TOO_SHORT, "argument 2 (value) holds %lld bytes; 4 are needed",
                 static_cast<long long>(b.n));
    switch (band) {
        case 2: {
            float f;
            std::memcpy(&f, b.data, 4);
            double *out = zor_NewDouble(c, 1, 1, 1);
            out[0] = static_cast<double>(f);
            break;
        }
        case 3: {
            void *out = zor_NewNumeric(c, 1, 2, one_by_one, mxSINGLE_CLASS);
            std::memcpy(out, b.data, 4);
            break;
        }
        case 4: {
            float f = zor_SwapFloat(reinterpret_cast<const float *>(b.data));
            void *out = zor_NewNumeric(c, 1, 2, one_by_one, mxSINGLE_CLASS);
            std::memcpy(out, &f, 4);
            break;
        }
        case 5: {
            int32_t v = zor_SwapInt(reinterpret_cast<const int32_t *>(b.data));
            auto *out = static_cast<int32_t *>(zor_NewNumeric(c, 1, 2, one_by_one, mxINT32_CLASS));
            out[0] = v;
            break;
        }
        default: {
            int32_t v = zor_DefineAsSwapInt(b.data, 0);
            auto *out = static_cast<int32_t *>(zor_NewNumeric(c, 1, 2, one_by_one, mxINT32_CLASS));
            out[0] = v;
            break;
        }
    }
}
