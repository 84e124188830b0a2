// Test fixture for the key, font and automatic-template frames: a generation-2 simulated printer on the global port, texts by key, instant waits.
#pragma once

#include "../event_wait.h"
#include "../printer/sim_link_fixture.h"
#include "../shipped_language.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer_sim.h"
#include "transfer/transfer_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class FrameSimTest : public ::testing::Test
{
protected:
    // The simulated printer's model (and the model applied in the program).
    virtual QString model() const { return QStringLiteral("qM5C"); }

    void SetUp() override
    {
        settings_.emplace(&boxes);
        ResetDownTransferState();
        english.emplace();
        SetFtnCurrentModel(model());
        sim = std::make_unique<sim::PrinterSimulator>(model(), 2);
        ASSERT_TRUE(sim->start(0));
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        PortSetting = sim->portString();
        ProtocolGeneration = 2;
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        ClosePortQuiet();
        (void)DiscardPendingInput(1, 1);
        EscDestroyPrinter();
        sim->stop();
        english.reset();
        SetFtnCurrentModel(QString());
        ResetDownTransferState();
        settings_.reset();
    }

    // The text of a language key as the user reads it (English).
    static QString text(const char* key) { return ShippedLanguage::text(key); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return path;
    }

    static QByteArray sample(int size)
    {
        QByteArray out(size, '\0');
        for (int i = 0; i < size; ++i)
            out[i] = static_cast<char>(i * 37 + 11);
        return out;
    }

    // Runs the event loop until `done` holds; false after `ms`.
    static bool waitFor(const std::function<bool()>& done, int ms = 15000)
    {
        return test_events::WaitFor(done, ms);
    }

    QList<sim::ReceivedFile> files() const
    {
        QList<sim::ReceivedFile> out;
        sim->withTransfers([&](sim::TransferReceiver& r) { out = r.files(); });
        return out;
    }
    sim::ReceivedFile lastFile() const
    {
        const QList<sim::ReceivedFile> all = files();
        return all.isEmpty() ? sim::ReceivedFile{} : all.last();
    }
    void setTransferFaults(const sim::TransferFaults& faults)
    {
        sim->withTransfers([&](sim::TransferReceiver& r) { r.faults = faults; });
    }
    int blocksReceived() const
    {
        int n = 0;
        for (const sim::LoggedUnit& u : sim->log())
            n += u.unit.kind == sim::UnitKind::Binary ? 1 : 0;
        return n;
    }
    // Every command as "verb word word ...".
    QList<QByteArray> commandLines() const
    {
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : sim->commands()) {
            QByteArray line = u.unit.verb;
            for (const QByteArray& w : u.unit.words)
                line += ' ' + w;
            out.append(line);
        }
        return out;
    }
    QList<QByteArray> commandLinesSince(qsizetype from) const { return commandLines().mid(from); }

    // A frame's download button, its progress and the actions it locks while a transfer runs.
    struct TransferControls {
        const QWidget* frame = nullptr;
        QPushButton* button = nullptr;
        QLabel* progressLabel = nullptr;
        QProgressBar* progressBar = nullptr;
        QList<QWidget*> locked;
        std::function<bool()> running;
        QList<QWidget*> stayEnabled;  // other actions that a transfer leaves usable
    };
    // Presses the download button of a frame whose file is chosen. While the transfer runs, the locked
    // actions are disabled, the button (still enabled) says it cancels and the progress shows
    // "done / maximum"; after it, all comes back. `changes` collects the frame's running signals.
    void expectActionsLockedWhileRunning(const TransferControls& c, const QList<bool>& changes)
    {
        EXPECT_FALSE(c.progressBar->isVisibleTo(c.frame));
        c.button->click();
        ASSERT_TRUE(c.running());
        ASSERT_TRUE(waitFor([&] { return c.progressBar->value() >= 1 || !c.running(); }));
        ASSERT_TRUE(c.running());
        for (const QWidget* w : c.locked)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(c.button->isEnabled());
        for (const QWidget* w : c.stayEnabled)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(c.button->text(), text("FormDownloadFont_btnDownloadCancel"));
        EXPECT_TRUE(c.progressLabel->isVisibleTo(c.frame));
        EXPECT_TRUE(c.progressBar->isVisibleTo(c.frame));
        // The shipped template: "{0} KB / {1} KB" filled with the bar's position and maximum.
        EXPECT_EQ(c.progressLabel->text(),
                  QStringLiteral("%1 KB / %2 KB").arg(c.progressBar->value()).arg(c.progressBar->maximum()));
        EXPECT_EQ(changes, QList<bool>{true});

        ASSERT_TRUE(waitFor([&] { return !c.running(); }));
        for (const QWidget* w : c.locked)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(c.progressLabel->isVisibleTo(c.frame));
        EXPECT_FALSE(c.progressBar->isVisibleTo(c.frame));
        EXPECT_EQ(changes, (QList<bool>{true, false}));
    }

    std::unique_ptr<sim::PrinterSimulator> sim;
    core::RecordingDialogService boxes;
    std::optional<ShippedLanguage> english;
    QTemporaryDir dir;

private:
    std::optional<FastLinkSettings> settings_;
};
