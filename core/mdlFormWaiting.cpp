// The one borderless waiting window, created at start, parked off-screen and given its texts.
#include "core/mdlFormWaiting.h"

#include "core/text_provider.h"

#include <QLabel>
#include <QVBoxLayout>

// Builds a frameless, always-on-top tool window filled by one centred label with no margins. The
// constructor sets fixed texts first, then ends with ApplyLanguage, which writes through pnlA and
// so must run after the label exists; later calls refresh caption and label together.
TfrmWaiting::TfrmWaiting(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWaiting"));
    setWindowTitle(QStringLiteral("frmWaiting"));
    setCursor(Qt::WaitCursor);
    pnlA = new QLabel(QStringLiteral("x请稍后..."), this);
    pnlA->setObjectName(QStringLiteral("pnlA"));
    pnlA->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlA);
    resize(kDesignWidth, kDesignHeight);
    ApplyLanguage();
}

void TfrmWaiting::ApplyLanguage()
{
    const QString text = core::langText(QStringLiteral("Lang_Word_Waiting"));
    setWindowTitle(text);
    pnlA->setText(text);
}
