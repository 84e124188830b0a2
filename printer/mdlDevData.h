// State of one parameter read across a full read of the settings, held by the main window.
#pragma once

#include <QString>
#include <cstdint>

class TDevData {
public:
    // Starts reset (Reset).
    TDevData();
    virtual ~TDevData() = default;
    TDevData(const TDevData&) = delete;
    TDevData& operator=(const TDevData&) = delete;

    // Read state of the paper width in the current full read: one of TConstVar::ReadStateNone,
    // ReadStateOk, ReadStateFailed.
    std::int32_t PaperWidthReadState = 0;
    // Second read state, kept with the first.
    std::int32_t OtherReadState = 0;
    QString Text;
    QString VersionText;  // "1.0.0.0"

    // Both read states := TConstVar::ReadStateNone, the text empty, the version text "1.0.0.0". The read
    // button calls it before every full read.
    void Reset();
};
