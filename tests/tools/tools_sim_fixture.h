// Test fixture: the global port pointed at a simulated printer of a chosen generation and model, for the service tools.
#pragma once

#include "../printer/sim_link_fixture.h"
#include "../shipped_language.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "tools/service_context.h"

#include <QSet>
#include <optional>
#include <QStringList>

// SimLinkTest gives the short link time limits, instant waits and the recording dialogs; its own
// simulator stays idle while the global port talks to `printer`. Language texts come from the shipped
// English files.
class ToolsSimTest : public SimLinkTest {
protected:
    // The texts are there from construction on, for the windows a derived fixture makes as members.
    ToolsSimTest(const char* model, int generation) : printer(QLatin1String(model), generation), model_(model)
    {
        english_.emplace();
    }

    void SetUp() override
    {
        SimLinkTest::SetUp();
        english_.reset();  // the link settings reset the globals: point them at the shipped files again
        english_.emplace();
        ASSERT_TRUE(printer.start(0));
        PortSetting = printer.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    }

    void TearDown() override
    {
        ClosePortQuiet();
        (void)DiscardPendingInput(1, 1);
        EscDestroyPrinter();
        printer.stop();
        english_.reset();
        SimLinkTest::TearDown();
    }

    // The rules of this printer: generation, model and exactly the listed features.
    ServiceContext ctx(int generation, QSet<QString> features = {}) const
    {
        ServiceContext c;
        c.in.generation = generation;
        c.in.model = QLatin1String(model_);
        c.in.feature = [features](const QString& id) { return features.contains(id); };
        return c;
    }

    // Every byte of every command the printer received, in order (raw units included).
    QByteArray received() const
    {
        QByteArray out;
        for (const sim::LoggedUnit& u : printer.log())
            out += u.unit.raw;
        return out;
    }
    QList<QByteArray> commandBytes() const
    {
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : printer.commands())
            out << u.unit.raw;
        return out;
    }

    static QByteArray cmd(const QByteArray& body) { return sim::commandPrefix() + body + "\r\n"; }
    // The text of a language key as the user reads it.
    static QString key(const char* k) { return ShippedLanguage::text(k); }

    sim::PrinterSimulator printer;

private:
    const char* model_;
    std::optional<ShippedLanguage> english_;
};

// A detector that reports a fixed generation without talking to the printer.
inline auto fixedGeneration(int generation)
{
    return [generation] { return generation; };
}
