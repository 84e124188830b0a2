// Test fixture: the global port pointed at a simulated printer of a chosen generation and model, for the service tools.
#pragma once

#include "../printer/sim_link_fixture.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "tools/service_context.h"

#include <QSet>
#include <QStringList>

// SimLinkTest gives the short link time limits, instant waits and the recording dialogs; its own
// simulator stays idle while the global port talks to `printer`. Language texts read as "<key>".
class ToolsSimTest : public SimLinkTest {
protected:
    ToolsSimTest(const char* model, int generation) : printer(QLatin1String(model), generation), model_(model) {}

    void SetUp() override
    {
        SimLinkTest::SetUp();
        core::setLangTextProvider([](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); });
        ASSERT_TRUE(printer.start(0));
        MsgTitleError = QStringLiteral("Error");
        MsgTitleMessage = QStringLiteral("Message");
        ErrOpenPortText = QStringLiteral("Open port failed");
        PortSetting = printer.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    }

    void TearDown() override
    {
        ClosePortQuiet();
        (void)DiscardPendingInput(1, 1);
        EscDestroyPrinter();
        printer.stop();
        core::setLangTextProvider({});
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
    static QString key(const char* k) { return QLatin1Char('<') + QLatin1String(k) + QLatin1Char('>'); }

    sim::PrinterSimulator printer;

private:
    const char* model_;
};

// A detector that reports a fixed generation without talking to the printer.
inline auto fixedGeneration(int generation)
{
    return [generation] { return generation; };
}
