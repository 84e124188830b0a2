// Test fixture for the firmware transfers: a simulated printer of a chosen generation, the device object on it, a recording progress sink and test files.
#pragma once

#include "../printer/sim_link_fixture.h"
#include "../private_folders.h"
#include "../shipped_language.h"
#include "../dfu_file.h"

#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/firmware_worker.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <functional>
#include <mutex>

// Everything a worker reported, in order; safe to fill from the worker's thread.
class RecordingProgress : public firmware::FirmwareProgress {
public:
    void ShowProgressInfo(const QString& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        texts.append(text);
    }
    void SetProgressInfoVisible(bool visible) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        infoVisible = visible;
    }
    void SetProgressPosition(int position) override
    {
        std::function<void(int)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            positions.append(position);
            hook = onPosition;
        }
        if (hook)
            hook(position);
    }
    void SetProgressMax(int maximum) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        maxima.append(maximum);
    }
    void SetControlProperty(const QString& name, const QStringList& values) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        properties.append(name + QLatin1Char('=') + values.value(0));
    }
    QString lastText() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts.isEmpty() ? QString() : texts.last();
    }

    QStringList texts;
    bool infoVisible = false;
    QList<int> positions;
    QList<int> maxima;
    QStringList properties;
    std::function<void(int)> onPosition;  // called after each position, e.g. to press stop

private:
    mutable std::mutex mutex_;
};

template <int Generation>
class FirmwareSimTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        ASSERT_TRUE(folders.valid());
        english.emplace();
        ASSERT_TRUE(printer.start(0));
        PortSetting = printer.portString();
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
        texts = firmware::FirmwareTexts::fromLookup(core::langText);
    }

    void TearDown() override
    {
        QString ignored;
        dev.ClosePortGetError(ignored, false);
        ClosePortQuiet();
        EscDestroyPrinter();
        printer.stop();
        english.reset();
        SimLinkTest::TearDown();
    }

    // A file of `size` pseudo-random bytes (the same for a seed) in the private folder.
    QString makeFile(const char* name, qsizetype size, quint32 seed = 7)
    {
        QByteArray bytes(size, '\0');
        QRandomGenerator gen(seed);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(gen.bounded(256));
        return writeFile(name, bytes);
    }
    // A DFU file in the private folder: its own head for `body`, then `body` (DfuFileBytes).
    QString makeDfuFile(const char* name, const QByteArray& body) { return writeFile(name, DfuFileBytes(body)); }
    // `size` bytes of a fixed pattern running through every byte value, for a DFU file's body.
    static QByteArray patternBody(qsizetype size)
    {
        QByteArray body(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            body[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        return body;
    }
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = folders.root + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void setFirmwareFaults(const sim::FirmwareFaults& faults)
    {
        printer.withFirmware([&](sim::FirmwareReceiver& r) { r.faults = faults; });
    }
    std::optional<sim::ReceivedImage> lastImage()
    {
        std::optional<sim::ReceivedImage> out;
        printer.withFirmware([&](sim::FirmwareReceiver& r) { out = r.lastImage(); });
        return out;
    }
    int imageCount()
    {
        int n = 0;
        printer.withFirmware([&](sim::FirmwareReceiver& r) { n = static_cast<int>(r.images().size()); });
        return n;
    }
    // The port still works after a transfer: a getval is answered.
    bool portUsable()
    {
        QString text;
        int count = 0;
        QString ignored;
        dev.ClosePortGetError(ignored, false);
        // The simulator serves one connection at a time: the transfer's own must have ended.
        EXPECT_TRUE(printer.waitIdle(5000));
        const bool ok = dev.OpenPortGetError(ignored, false) == 1 && dev.GetVal("\"remain_capacity\"", text, count) && count > 0;
        dev.ClosePortGetError(ignored, false);
        return ok;
    }

    PrivateFolders folders;
    std::optional<ShippedLanguage> english;  // the texts the user reads (English)
    sim::PrinterSimulator printer{QStringLiteral("qM5C"), Generation};
    TDevPrt dev;
    firmware::FirmwareTexts texts;
    firmware::FirmwareOpInfo op;
    RecordingProgress progress;
    std::atomic<bool> stop{false};
};
