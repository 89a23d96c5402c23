// Placeholder handlers: these commands are routed but not built yet.
#include "zor_gateway.h"

void zor_HandleChannel(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleChInform(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleChanProp(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleDigitizedPoints(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleTransform(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
