// Test fixture of the service dialogs: a printer simulator on loopback, the global port on it, the shipped English texts.
#pragma once

#include "../printer/sim_link_fixture.h"
#include "../shipped_language.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "tools/tool_host.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <optional>

// A host that counts how often the port was taken and given back.
class CountingToolHost : public ToolHost {
public:
    QString currentModelBaseName() const override { return model; }
    QString currentPortString() const override { return PortSetting; }
    void setPortBusy(bool busy) override { busy ? ++taken : ++given; }
    QString model;
    int taken = 0;
    int given = 0;
};

// The simulator of `model_` and `generation_` (set them in the derived fixture's constructor).
class ServiceSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_.emplace(&boxes);
        // The link settings reset the globals: point them at the shipped files again.
        texts.reset();
        texts.emplace();
        sim = std::make_unique<sim::PrinterSimulator>(QString::fromLatin1(model_), generation_);
        ASSERT_TRUE(sim->start(0));
        PortSetting = sim->portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        ProtocolGeneration = generation_;
        SetFtnCurrentModel(QString::fromLatin1(model_));
    }

    void TearDown() override
    {
        ClosePortQuiet();
        if (EscPortIsOpen())
            (void)EscClosePort();
        PortIsOpen = 0;
        (void)DiscardPendingInput(1, 1);
        EscDestroyPrinter();
        SetFtnCurrentModel(QString());
        sim->stop();
        sim.reset();
        texts.reset();
        settings_.reset();
    }

    // Another model or generation for this test: the simulator is started afresh.
    void restartAs(const char* model, int generation)
    {
        sim->stop();
        model_ = model;
        generation_ = generation;
        sim = std::make_unique<sim::PrinterSimulator>(QString::fromLatin1(model_), generation_);
        ASSERT_TRUE(sim->start(0));
        PortSetting = sim->portString();
        ProtocolGeneration = generation_;
        SetFtnCurrentModel(QString::fromLatin1(model_));
    }

    // The raw bytes of every command the simulator received, once `count` have arrived.
    QList<QByteArray> received(int count)
    {
        EXPECT_TRUE(sim->waitForCommands(count, 3000)) << "expected " << count << " commands";
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : sim->commands())
            out.append(u.unit.raw);
        return out;
    }
    // Every command received so far, after the connection went idle.
    QList<QByteArray> receivedSoFar()
    {
        sim->waitIdle(2000);
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : sim->commands())
            out.append(u.unit.raw);
        return out;
    }

    static QByteArray cmd(const QByteArray& verbAndWords) { return sim::commandPrefix() + verbAndWords + "\r\n"; }
    static QByteArray setval(const char* word, const QByteArray& value)
    {
        return cmd(QByteArray("setval \"") + word + "\" \"" + value + '"');
    }
    static QByteArray getvalCmd(const char* word) { return cmd(QByteArray("getval \"") + word + '"'); }
    static QByteArray doCmd(const char* word) { return cmd(QByteArray("do \"") + word + '"'); }
    // The numbered frame head: prefix, verb, CR LF, zone, id (little-endian), size.
    static QByteArray keyHead(const char* verb, std::uint8_t zone, std::uint16_t id, std::uint8_t size)
    {
        QByteArray head = sim::commandPrefix() + verb + "\r\n";
        head.append(static_cast<char>(zone));
        head.append(static_cast<char>(id & 0xFF));
        head.append(static_cast<char>(id >> 8));
        head.append(static_cast<char>(size));
        return head;
    }

    // The text of a language key as the user reads it.
    static QString text(const char* key) { return ShippedLanguage::text(key); }

    // The texts of the boxes shown so far, in order.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : boxes.boxes())
            out << b.text;
        return out;
    }

    // Hex dump of a list of commands, one per line, for failure messages.
    static std::string dump(const QList<QByteArray>& list)
    {
        std::string out;
        for (const QByteArray& b : list)
            out += sim::hexBytes(b).toStdString() + "  |" + QString::fromLatin1(b).toStdString() + "\n";
        return out;
    }

    const char* model_ = "qM5C";
    int generation_ = 1;
    std::unique_ptr<sim::PrinterSimulator> sim;
    core::RecordingDialogService boxes;
    std::optional<ShippedLanguage> texts{std::in_place};  // from construction on, for windows made as members
    CountingToolHost host;

private:
    std::optional<FastLinkSettings> settings_;
};

// With a device object on the simulator's port, as the printer-state object keeps one.
class ServiceDevSimTest : public ServiceSimTest {
protected:
    void SetUp() override
    {
        ServiceSimTest::SetUp();
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
    }
    void restart(const char* model, int generation)
    {
        restartAs(model, generation);
        dev.PortName = PortSetting;
    }
    TDevPrt dev;
};

