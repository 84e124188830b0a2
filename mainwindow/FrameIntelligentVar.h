// Frame of one printer variable ("V00" to "V04") on the intelligent-variable page: read it and set it.
#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDevPrt;

// What a click of the frame ended with (for the window's tests and the debug log).
enum class IntelligentVarOutcome {
    None,
    Read,       // the reply is shown
    NoReply,    // the printer answered nothing: the edit keeps its text
    Set,        // the port opened and the setval was written: success is shown
    OpenFailed, // the port did not open (the device object showed its box); nothing was sent
    Refused,    // the value cannot be sent in quotes; nothing was sent
    WriteFailed, // the setval was not written
    Failed,     // an exception: the BreakDown box
};

class TfraIntelligentVar : public QFrame
{
public:
    // `number` 1 to 5; `device` gives the device object at each click (it may not exist yet).
    TfraIntelligentVar(int number, std::function<TDevPrt*()> device, QWidget* parent = nullptr);

    int Number() const { return number_; }
    // Button captions ("Lang_Word_Read", "Lang_Word_Set") and the label ("Lang_Word_IntelligentVar_21"
    // with the number).
    void InitLanguage();
    void btnGetIntelligentVarClick();
    void btnSetIntelligentVarClick();
    IntelligentVarOutcome LastOutcome() const { return outcome_; }

    QLabel* lblIntelligentVar = nullptr;
    QLineEdit* txtIntelligentVar = nullptr; // at most 16 letters and digits
    QPushButton* btnGetIntelligentVar = nullptr;
    QPushButton* btnSetIntelligentVar = nullptr;

private:
    int number_;
    std::function<TDevPrt*()> device_;
    IntelligentVarOutcome outcome_ = IntelligentVarOutcome::None;
};
