// Empty process-wide object kept for its place in the start-up and shutdown order.
#pragma once

class TGlobalCmdsVar
{
public:
    TGlobalCmdsVar() = default;
    ~TGlobalCmdsVar() = default;
    TGlobalCmdsVar(const TGlobalCmdsVar&) = delete;
    TGlobalCmdsVar& operator=(const TGlobalCmdsVar&) = delete;
};

// The singleton, empty before CreateGlobalCmdsVar and after FreeGlobalCmdsVar.
extern TGlobalCmdsVar* GlobalCmdsVar;
void CreateGlobalCmdsVar();
void FreeGlobalCmdsVar();
