// The command gateway: the command bands, the routing table and the handlers
// it routes to.
#ifndef ZOR_GATEWAY_H
#define ZOR_GATEWAY_H

#include "zor_args.h"

// Usage text and banner.
constexpr int zor_kUsageLineCount = 56;
extern const char *const zor_kUsageLines[zor_kUsageLineCount];
void zor_ShowHelp(char *buffer);  // buffer: at least 255 bytes

// Routed ids: 1 to 26 for the commands, 101 to 106 for the probe bands,
// 0 for a command number in no band (NaN included).
constexpr int ZOR_NO_COMMAND = 0;
constexpr int ZOR_PROBE_BASE = 100;

struct ZorRoute {
    int id;
    const char *label;  // "zor_core(7)"
    ZorHandler handler;
};

// The route for a command number. Every comparison is an ordered IEEE
// comparison, false for NaN, so a NaN lands in no band.
const ZorRoute *zor_SelectCommand(double v);

// Handlers, grouped by the files that hold them.
void zor_HandleProbe(ZorCall &c);           // probes, bands 1 to 6
void zor_HandleCheckFIFF(ZorCall &c);       // 1
void zor_HandleConvert(ZorCall &c);         // 2 to 5
void zor_HandleFiffList(ZorCall &c);        // 7
void zor_HandleChannel(ZorCall &c);         // 6
void zor_HandleChInform(ZorCall &c);        // 8
void zor_HandleChanProp(ZorCall &c);        // 9
void zor_HandleDigitizedPoints(ZorCall &c); // 15
void zor_HandleTransform(ZorCall &c);       // 21
void zor_HandleAverage(ZorCall &c);         // 10
void zor_HandleRaw(ZorCall &c);             // 11 to 13
void zor_HandleDipoleWaves(ZorCall &c);     // 14
void zor_HandlePayloadColumns(ZorCall &c);  // 16 to 19
void zor_HandleMatrix(ZorCall &c);          // 20
void zor_HandlePayloadBytes(ZorCall &c);    // 22
void zor_HandleUnionCdata(ZorCall &c);      // 23
void zor_HandleMeshInOut(ZorCall &c);       // 24
void zor_HandleVolTopo(ZorCall &c);         // 25
void zor_HandleRender(ZorCall &c);          // 26

#endif
