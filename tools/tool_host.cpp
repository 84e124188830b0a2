// Anchors the tool host interface's virtual table in the tools library.
#include "tools/tool_host.h"

ToolHost::~ToolHost() = default;
