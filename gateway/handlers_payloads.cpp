// Placeholder handlers: these commands are routed but not built yet.
#include "zor_gateway.h"

void zor_HandleAverage(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleRaw(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleDipoleWaves(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandlePayloadColumns(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleMatrix(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandlePayloadBytes(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
