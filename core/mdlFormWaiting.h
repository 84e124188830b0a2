// The one borderless waiting window, created at start, parked off-screen and given its texts.
#pragma once

#include <QWidget>

class QLabel;

class TfrmWaiting : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmWaiting(QWidget* parent = nullptr);

    static constexpr int kDesignWidth = 170; // client size, pixels
    static constexpr int kDesignHeight = 40;

    // Caption of the window and of pnlA from the language text "Lang_Word_Waiting".
    void ApplyLanguage();

    QLabel* pnlA = nullptr;
};
