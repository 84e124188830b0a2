// State of one parameter read across a full read of the settings, held by the main window.
#include "printer/mdlDevData.h"

#include "printer/mdlConstVar.h"

TDevData::TDevData() { Reset(); }

void TDevData::Reset()
{
    PaperWidthReadState = TConstVar::ReadStateNone;
    OtherReadState = TConstVar::ReadStateNone;
    Text.clear();
    VersionText = QStringLiteral("1.0.0.0");
}
