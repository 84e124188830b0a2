// Fixed value words and small codes shared by option lists, settings pages, callbacks and frames.
#include "printer/mdlConstVar.h"

TConstVar* ConstVar = nullptr;

QString TConstVar::MapOnOff(const QString& text) const
{
    if (text == EthSwitchOn)
        return EthSwitchCmdOn;
    if (text == EthSwitchOff)
        return EthSwitchCmdOff;
    return text;
}

void CreateConstVar()
{
    if (ConstVar != nullptr)
        return;
    ConstVar = new TConstVar;
}

void FreeConstVar()
{
    if (ConstVar == nullptr)
        return;
    TConstVar* object = ConstVar;
    ConstVar = nullptr;
    delete object;
}
