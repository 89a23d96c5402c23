// Placeholder handlers: these commands are routed but not built yet.
#include "zor_gateway.h"

void zor_HandleUnionCdata(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleMeshInOut(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleVolTopo(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
void zor_HandleRender(ZorCall &c) { zor_Fail(c, "zor_core:notBuilt", "this command is not built yet"); }
