// Test fixture: a printer simulator on loopback TCP, short link time limits and instant mandated waits.
#pragma once

#include "printer_sim.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "platform/printer_link.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <optional>
#include <string>

// Settings every simulator test shares, restored when the guard goes: instant mandated waits, short link
// time limits and boxes recorded instead of shown.
class FastLinkSettings {
public:
    explicit FastLinkSettings(core::DialogService* boxes)
    {
        ResetGlobals();
        core::setWaitScale(0);
        saved_ = printer_link::timings();
        printer_link::Timings t;
        t.firstByteMs = 300;  // a silent printer costs 300 ms per read
        t.gapMs = 50;         // a reply ends after 50 ms without bytes
        t.readTotalMs = 2000;
        t.connectMs = 1000;
        t.writeStallMs = 1000;
        t.closeDrainMs = 50;
        printer_link::setTimings(t);
        core::setDialogService(boxes);
    }
    ~FastLinkSettings()
    {
        core::setDialogService(nullptr);
        printer_link::setTimings(saved_);
        core::setWaitScale(1);
        ResetGlobals();
    }
    FastLinkSettings(const FastLinkSettings&) = delete;
    FastLinkSettings& operator=(const FastLinkSettings&) = delete;

private:
    printer_link::Timings saved_;
};

class SimLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_.emplace(&boxes);
        ASSERT_TRUE(sim.start(0));
    }

    void TearDown() override
    {
        sim.stop();
        settings_.reset();
    }

    std::u16string portString() const { return sim.portString().toStdU16String(); }

    static QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
    static QByteArray getval(const char* word) { return sim::commandPrefix() + "getval \"" + word + "\"\r\n"; }

    sim::PrinterSimulator sim{QStringLiteral("qM5C"), 1};
    core::RecordingDialogService boxes;

private:
    std::optional<FastLinkSettings> settings_;
};
