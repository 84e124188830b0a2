// The utility's own system options and the About texts: which pages show, what is stored where, which source each About line takes.
#pragma once

#include "printer/mdlZumoVarLists.h"

#include <QString>

#include <optional>

class TOemClass;
class TZumoVar;

namespace syspara {

// Which pages of the system-options dialog show.
struct Pages {
    bool serviceUrl = false;  // tabsB: debug mode only
    bool dplModule = false;   // tabsUserParaC: only when the first debug marker file exists
    bool autoLanguage = false;  // tabsUserParaD: its one row's feature holds
};
Pages PagesFor(bool debugMode, bool debugMarkerExists, bool autoFeature);

// The captions the user chose. An empty optional: the row is not present.
struct Choice {
    QString checkOnRun;        // caption of cmbCheckPrtFwVerWhenRun
    QString checkOnSelPrt;     // caption of cmbCheckPrtFwVerWhenSelPrt
    std::optional<QString> autoLanguage;  // caption of cmbProtocolType_Auto_Support
};
struct Lists {
    OptionList checkOnRun, checkOnSelPrt, autoLanguage;
};

struct SaveResult {
    bool ok = true;
    QString failed;  // the option whose store write failed
};
// Writes each option whose caption maps to a value: [SysPm] "CheckPrtFwVerWhenRun" and
// "CheckPrtFwVerWhenSelPrt" (mirrored in the printer-state object) and the per-model user option
// "ProtocolType_Auto_Support". The DPL module choices are neither loaded nor stored. The first write
// that fails ends it.
SaveResult Save(TZumoVar& zumo, const Lists& lists, const Choice& choice);

// ---- About ----

struct AboutTexts {
    QString caption, name, version, rights, webLabel, web, emailLabel, email, phoneLabel, phone, close;
};
// Each line from the edition when its source switch is 1, else from the language texts. The program name
// read from [Global] "AboutName" is also kept in the edition. `edition` may be null (language texts only).
AboutTexts AboutTextsFor(TOemClass* edition);

}  // namespace syspara
