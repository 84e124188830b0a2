// Test fixture for reading and writing all settings through the main window against the printer simulator.
#pragma once

#include "main_window_fixture.h"

#include "mainwindow/param_rows.h"
#include "platform/ini_file.h"
#include "printer_sim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <memory>

namespace read_write_window_test
{

inline QString nameOf(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Gives a combo its items unless the window has filled it already (the window fills the basic page's lists
// when a model is applied; these are the items a model of the tests offers).
inline void addItemsIfEmpty(QComboBox* combo, const QStringList& items)
{
    ASSERT_NE(combo, nullptr);
    if (combo->count() == 0)
        combo->addItems(items);
}

// One unit as a line: "getval word", "getkey id zone z", "setkey id zone z = hex", "do word".
inline QString unitLine(const sim::Unit& u)
{
    if (u.kind == sim::UnitKind::Key) {
        QString line = QStringLiteral("%1 %2 zone %3").arg(QString::fromLatin1(u.verb)).arg(u.keyId).arg(u.zone);
        if (u.verb == "setkey")
            line += QStringLiteral(" = ") + QString::fromLatin1(u.value.toHex());
        return line;
    }
    if (u.kind == sim::UnitKind::Text) {
        QStringList words;
        for (const QByteArray& w : u.words)
            words << QString::fromLatin1(w);
        return QString::fromLatin1(u.verb) + QLatin1Char(' ') + words.join(QLatin1Char(' '));
    }
    return QStringLiteral("%1 unit of %2 bytes").arg(QLatin1String(sim::unitKindName(u.kind))).arg(u.raw.size());
}

class ReadWriteWindowTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        if (window != nullptr)
            window->StopReading();
        MainWindowTest::TearDown();
        if (sim)
            sim->stop();
    }

    // The edition whose model list the window offers (Option.ini beside the program); before connectTo.
    void useEdition(const char* oemCo)
    {
        QFile f(exe + QStringLiteral("Option.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Option]\r\nToolType=Velka\r\nOemCo=") + oemCo + "\r\n");
    }

    // The window started (English unless `arguments` say otherwise) with `model` selected and remembered on
    // the simulator's network port.
    void connectTo(const char* model, int generation, const QStringList& arguments = {QStringLiteral("-EN")})
    {
        start(arguments);
        sim = std::make_unique<sim::PrinterSimulator>(QLatin1String(model), generation);
        ASSERT_TRUE(sim->start(0));
        const QString display = QLatin1String(model);
        ASSERT_NO_FATAL_FAILURE(RememberNetworkPort(display, sim->portString()));
        window->SelectPrtModel(display);
        ASSERT_EQ(window->selectedModelText(), display);
        // The deferred start-up connection has run against the printer before the test talks to it, so
        // that the printer's log holds only what the test asks for.
        QElapsedTimer wait;
        wait.start();
        while (window->StartUpTimer && window->StartUpTimer->isActive() && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->StartUpTimer && window->StartUpTimer->isActive());
        ASSERT_TRUE(sim->waitIdle(3000));
        // The speeds and heat adjustments of the tests' printers, where the window has not filled them.
        addItemsIfEmpty(ctl<QComboBox>("cmbPrintSpeed"), {"2", "3", "4", "5"});
        addItemsIfEmpty(ctl<QComboBox>("cmbHeatAdj"), {"-3", "-2", "-1", "0", "1", "2", "3"});
    }

    // Clicks the read button and lets the window run until the read has ended.
    void readAll()
    {
        ASSERT_TRUE(ctl("btnGet")->isEnabled());
        window->btnGetClick();
        EXPECT_TRUE(window->IsReading());
        waitForRead();
    }

    void waitForRead()
    {
        QElapsedTimer timer;
        timer.start();
        while (window->IsReading() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->IsReading());
    }

    // An edit typed by the user.
    void type(const char* name, const QString& text)
    {
        auto* edit = ctl<QLineEdit>(name);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        emit edit->textEdited(text);
    }

    // What every row of the basic page shows, "control=text".
    QStringList shown() const
    {
        QStringList out;
        for (const ParamRow& row : kBasicPageRows) {
            const QString name = nameOf(row.control);
            if (auto* combo = ctl<QComboBox>(row.control.data()))
                out << name + QLatin1Char('=') + combo->currentText();
            else if (auto* edit = ctl<QLineEdit>(row.control.data()))
                out << name + QLatin1Char('=') + edit->text();
        }
        return out;
    }

    QList<core::RecordingDialogService::Box> boxesOf(core::BoxKind kind) const
    {
        QList<core::RecordingDialogService::Box> out;
        for (const auto& b : boxes.boxes()) {
            if (b.kind == kind)
                out << b;
        }
        return out;
    }

    // The setting commands the printer got ("setkey <id> = <hex value>", "setval <word> <value>", "do <word>").
    QStringList settingCommands() const
    {
        EXPECT_TRUE(sim->waitIdle(3000));
        QStringList out;
        for (const sim::LoggedUnit& logged : sim->commands()) {
            const sim::Unit& u = logged.unit;
            if (u.verb == "setkey")
                out << QStringLiteral("setkey %1 = %2").arg(u.keyId).arg(QString::fromLatin1(u.value.toHex()));
            else if (u.verb == "setval" || u.verb == "do")
                out << QString::fromLatin1(u.verb + ' ' + u.words.join(' '));
        }
        return out;
    }

    // Every unit the printer received since the log was cleared, in order (unitLine), once no connection
    // is served any more; with `connection` only those of that connection.
    QStringList units(int connection = 0) const
    {
        EXPECT_TRUE(sim->waitIdle(3000));
        QStringList out;
        for (const sim::LoggedUnit& logged : sim->log()) {
            if (connection == 0 || logged.connection == connection)
                out << unitLine(logged.unit);
        }
        return out;
    }

    // A text of the shipped English language file, its surrounding quotes kept.
    QString english(const char* key) const { return lang(QStringLiteral("1033"), key); }
    // The English line naming a row the write left out: the text of `key` with the row's caption.
    QString englishSkipLine(const char* key, std::string_view captionKey) const
    {
        return english(key).replace(QStringLiteral("%s"), english(std::string(captionKey).c_str()));
    }

    std::unique_ptr<sim::PrinterSimulator> sim;
};

} // namespace read_write_window_test
