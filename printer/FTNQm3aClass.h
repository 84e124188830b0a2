// Flag object for the model qM3A, made by the feature check for the ribbon feature.
#pragma once

#include "printer/FTNBaseQm3aClass.h"

class TFTNQm3a final : public TFTNBaseQm3a {};
