// Main-window tests against the printer simulator: files to send in the test's data folder, and the started window pointed at a simulated printer.
#pragma once

#include "main_window_fixture.h"

#include "printer_sim.h"

#include "mainwindow/file_choice.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "transfer/transfer_state.h"

#include <QFile>
#include <QTimer>

#include <memory>

// Gives a window fixture files in its data folder: `writeFile(name, bytes)` writes one and returns its path,
// `sample(size)` makes bytes of a fixed pattern running through every byte value.
template <class Base> class WithDataFiles : public Base
{
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = this->data + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return path;
    }

    static QByteArray sample(qsizetype size)
    {
        QByteArray b(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            b[i] = static_cast<char>((i * 73 + 5) & 0xFF);
        return b;
    }
};

// What a window test leaves on the link when it ends: the file choice, the firmware workers and the port.
inline void ReleaseWindowLink(TfrmSetTool* window)
{
    SetOpenFileChooser({});
    if (window != nullptr) {
        window->StopFirmwareWorkers();
        ClosePortQuiet();
    }
}

// The main window with a simulated printer on its port; the printer, the file choice, the firmware workers
// and the transfer state are cleaned up after each test.
class WindowSimTest : public WithDataFiles<MainWindowTest>
{
protected:
    void TearDown() override
    {
        ReleaseWindowLink(window);
        if (printer)
            printer->stop();
        MainWindowTest::TearDown();
        ResetDownTransferState();
    }

    // A simulated printer of `model` and `generation` on the window's port (any earlier one stopped), the
    // model chosen for the features and rules, as a model application leaves them.
    void usePrinter(const QString& model, int generation)
    {
        if (printer)
            printer->stop();
        ClosePortQuiet();
        printer = std::make_unique<sim::PrinterSimulator>(model, generation);
        ASSERT_TRUE(printer->start(0));
        PortSetting = printer->portString();
        ZumoVar->DevPrt->PortName = PortSetting;
        ZumoVar->SetCurPrtName(model);
        SetFtnCurrentModel(model);
        ProtocolGeneration = generation;
    }

    // The window started without a printer (no deferred connection in the middle of a test), then pointed
    // at a simulated printer (usePrinter); no boxes recorded yet.
    void startWith(const QString& model, int generation)
    {
        start();
        ASSERT_NE(window, nullptr);
        if (window->StartUpTimer)
            window->StartUpTimer->stop();
        ASSERT_NO_FATAL_FAILURE(usePrinter(model, generation));
        boxes.clear();
    }

    std::unique_ptr<sim::PrinterSimulator> printer;
};
