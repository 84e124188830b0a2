// Test fixture: the global port pointed at a simulated printer of a chosen generation, for the stored-file and font tests.
#pragma once

#include "../printer/sim_link_fixture.h"

#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "sim_stored_files.h"
#include "transfer/stored_files.h"

#include <QSet>
#include <QStringList>

// SimLinkTest gives the short link time limits, instant waits and the recording dialogs; its own
// simulator (a V20 qM5C) stays idle while the global port talks to `printer`.
template <int Generation>
class StoredSimTest : public SimLinkTest {
protected:
    static constexpr const char* kModel = "qM5C";

    void SetUp() override
    {
        SimLinkTest::SetUp();
        ASSERT_TRUE(printer.start(0));
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
        PortSetting = printer.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
    }

    void TearDown() override
    {
        ClosePortQuiet();
        // With the port closed this clears the text layer's "a reply may be pending" note for the next test.
        (void)DiscardPendingInput(1, 1);
        EscDestroyPrinter();
        printer.stop();
        SimLinkTest::TearDown();
    }

    // The rules of this printer: its generation and model, exactly the listed features.
    StoredFilesContext ctx(QSet<QString> features = {}, const char* model = kModel) const
    {
        StoredFilesContext c;
        c.in.generation = Generation;
        c.in.model = QLatin1String(model);
        c.in.feature = [features](const QString& id) { return features.contains(id); };
        return c;
    }

    void setList(const QByteArray& type, const QList<QByteArray>& names)
    {
        printer.withStore([&](sim::ModelStore& s) { sim::setStoredNames(s, type, names); });
    }
    QList<QByteArray> list(const QByteArray& type)
    {
        QList<QByteArray> out;
        printer.withStore([&](sim::ModelStore& s) { out = sim::storedNames(s, type); });
        return out;
    }
    sim::StoredFileRules rules()
    {
        sim::StoredFileRules out;
        printer.withStore([&](sim::ModelStore& s) { out = s.storedFiles(); });
        return out;
    }

    // The raw bytes of every "do" command the printer received, in order.
    QList<QByteArray> doCommands() const
    {
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : printer.commands()) {
            if (u.unit.verb == "do")
                out.append(u.unit.raw);
        }
        return out;
    }

    static QByteArray cmd(const QByteArray& body) { return sim::commandPrefix() + body + "\r\n"; }

    template <typename Entry>
    static QStringList displayNames(const QList<Entry>& entries)
    {
        QStringList out;
        for (const Entry& e : entries)
            out << e.displayName;
        return out;
    }

    sim::PrinterSimulator printer{QLatin1String(kModel), Generation};
};
