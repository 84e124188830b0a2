// Flag object of the qM3A series: a TFTNClass set to the model "qM3A" when it is made.
#pragma once

#include "printer/FTNClass.h"

class TFTNBaseQm3a : public TFTNClass {
public:
    TFTNBaseQm3a();
    ~TFTNBaseQm3a() override;
    void UpdateFlags() override;
};
