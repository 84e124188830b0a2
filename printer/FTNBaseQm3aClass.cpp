// Flag object of the qM3A series: made for the model "qM3A".
#include "printer/FTNBaseQm3aClass.h"

TFTNBaseQm3a::TFTNBaseQm3a()
{
    SetModel(QStringLiteral("qM3A"));
}

TFTNBaseQm3a::~TFTNBaseQm3a() = default;

void TFTNBaseQm3a::UpdateFlags()
{
    TFTNClass::UpdateFlags();
}
