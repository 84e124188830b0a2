// Empty process-wide object kept for its place in the start-up and shutdown order.
#include "core/mdlGlobalCmdsVar.h"

TGlobalCmdsVar* GlobalCmdsVar = nullptr;

void CreateGlobalCmdsVar()
{
    if (GlobalCmdsVar != nullptr)
        return;
    GlobalCmdsVar = new TGlobalCmdsVar;
}

void FreeGlobalCmdsVar()
{
    if (GlobalCmdsVar == nullptr)
        return;
    TGlobalCmdsVar* object = GlobalCmdsVar;
    GlobalCmdsVar = nullptr;
    delete object;
}
