// Screen downloads (LCD firmware, LCD resources, logos): packets first, then the printer's install-progress reports.
#pragma once

#include "transfer/lcd_screen_formats.h"
#include "transfer/transfer_state.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

enum class ScreenKind {
    LcdFirmware = 0,
    LcdResources = 1,
    Logo = 2,
};

enum class ScreenResult {
    Ok,
    Busy,               // another transfer holds the port
    NothingChosen,      // no file: no message
    FileMissing,
    FileEmpty,          // an empty screen file is not sent
    FileUnreadable,
    FileTooLarge,       // 2 GiB or more
    BadFileName,        // the name cannot be carried by the commands
    NoLogoId,
    BadLogoId,          // the id holds a character a command cannot carry
    PictureFailed,      // the logo picture cannot be converted
    LogoTooWide,        // more than 320 pixels
    LogoTooHigh,        // more than 240 pixels
    PortNotOpened,      // the open showed its own box
    GenerationUnknown,
    LogoTooLarge,       // larger than the printer's logo capacity
    NotAccepted,        // no "OK" to "file_info" or to the download command
    WriteFailed,
    AckFailed,          // acknowledgement missing, short, long, wrong or refused; or a state above 1
    AckBadSum,          // V10 acknowledgement with a wrong sum
    ReportTimeout,      // the printer stopped reporting its progress
    Cancelled,
    Finished,           // the printer reported the end (or the model ends after the packets)
};
// Language key of the message a result shows; nullptr when none is shown.
const char* ScreenResultKey(ScreenResult result);
const char* ScreenResultText(ScreenResult result);

// A logo picture as it will be sent: decoded, its head taken from the PNG form, limits checked.
struct ScreenLogo {
    ScreenResult result = ScreenResult::Ok;  // Ok, FileMissing, PictureFailed, LogoTooWide, LogoTooHigh
    LcdPngHead head;
    picture::RgbImage pixels;
};
// Decodes ".png", ".jpg", ".bmp" or ".gif" (extension exactly in lower case). A PNG keeps its IHDR head
// (size and alpha flag); the others become an opaque picture of their decoded size, as their PNG form.
ScreenLogo LoadScreenLogo(const QString& path);

struct ScreenDownloadRequest {
    ScreenKind kind = ScreenKind::LcdFirmware;
    QString path;
    QString logoId;
    QString baseModel;          // for the feature checks
    bool v10Only = false;       // the screen form: no detection, the V10 exchange
    bool portKindOne = false;   // TGlobalVar.PortKind is 1
    int modelPortKind = 0;      // TGlobalVar.ModelPortKind
    // Protocol generation on the open port (1 V20, 2 V10, 0 unknown); empty: ProtocolGeneration.
    std::function<int()> detectGeneration;
    // Milliseconds the second stage waits for a report before the transfer fails; every report resets it.
    int reportTimeoutMs = 180000;
    // Called before the printer is given its time to accept the announcement: the host shows that it waits.
    std::function<void()> onWaiting;
    // One line of the developer's trace (the test window's log); empty: no trace.
    std::function<void(const QString&)> trace;
    // Debug mode only: a question answered OK (true) or Cancel, and a note shown to the developer. With
    // them set, a logo's start asks whether to send the picture file unchanged, shows the printer's logo
    // capacity and asks whether to ignore it.
    std::function<bool(const QString&)> debugAsk;
    std::function<void(const QString&)> debugNote;
};

// The capacity a logo counts with when the developer chose to ignore the printer's own, bytes (20 MiB).
inline constexpr std::uint32_t kLogoCapacityIgnored = 20971520;

// One screen download on the UI thread: start() checks and announces; the host's timer calls step() every
// interval() milliseconds while running(); cancel() stops it. The global port is opened at the start and
// closed at every end (finish, failure, cancel). One transfer of the whole program at a time.
class ScreenDownloadSession {
public:
    enum class Stage { Packets = 0, Reports = -1 };
    struct Progress {
        int done = 0;
        int maximum = 1;
    };

    ScreenDownloadSession() = default;
    ~ScreenDownloadSession();
    ScreenDownloadSession(const ScreenDownloadSession&) = delete;
    ScreenDownloadSession& operator=(const ScreenDownloadSession&) = delete;

    ScreenResult start(const ScreenDownloadRequest& request);
    ScreenResult step();
    // Stops a running transfer: nothing more is sent, the port is closed. False when none ran.
    bool cancel();

    bool running() const { return running_; }
    Stage stage() const { return stage_; }
    int interval() const { return stage_ == Stage::Packets ? 10 : 50; }
    ScreenResult result() const { return result_; }
    int generation() const { return generation_; }
    ScreenKind kind() const { return request_.kind; }
    // First stage: units sent; second stage: units installed of the printer's total (shown once known).
    Progress packetProgress() const { return packets_; }
    Progress installProgress() const { return installed_; }
    bool installShown() const { return installShown_; }
    // Set when the model ends the download after the packets: the text of "cmbDFUType_Item2" or
    // "cmbDFUType_Item3" for the finishing message.
    QString finishedAfterPacketsItemKey() const { return finishItemKey_; }
    qint64 sizeSent() const { return size_; }

private:
    ScreenResult refuse(ScreenResult r);
    ScreenResult fail(ScreenResult r);
    ScreenResult finish();
    ScreenResult announce(DownTransferState& s, const QByteArray& data, const QString& name);
    ScreenResult packetStep(DownTransferState& s);
    void trace(const QString& line) const;
    ScreenResult reportStep(DownTransferState& s);
    ScreenResult takeReports(DownTransferState& s, const QByteArray& bytes);

    ScreenDownloadRequest request_;
    std::optional<DownTransferClaim> claim_;
    bool running_ = false;
    Stage stage_ = Stage::Packets;
    ScreenResult result_ = ScreenResult::Ok;
    int generation_ = 0;
    qint64 size_ = 0;
    Progress packets_;
    Progress installed_;
    bool installShown_ = false;
    QString finishItemKey_;
    std::optional<LcdReportReader> reader_;
    QByteArray earlyReport_;  // V20: report bytes that came right behind the last acknowledgement
    QElapsedTimer sinceReport_;
};
