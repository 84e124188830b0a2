// The utility's own system options and the About texts: which pages show, what is stored where, which source each About line takes.
#include "tools/sys_para_plan.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/mdlOemClass.h"
#include "core/text_provider.h"
#include "printer/mdlZumoVar.h"

namespace syspara {

// Holds the decisions behind the two dialogs without touching a widget. Captions chosen in the
// options dialog come into Save, are mapped to values through the lists that filled the boxes, and
// go to the printer-state object and its stores. The About texts are gathered line by line from
// the edition or the language texts, and one of them is written back into the edition.
Pages PagesFor(bool debugMode, bool debugMarkerExists, bool autoFeature)
{
    return {.serviceUrl = debugMode, .dplModule = debugMarkerExists, .autoLanguage = autoFeature};
}

SaveResult Save(TZumoVar& zumo, const Lists& lists, const Choice& choice)
{
    // Takes a caption and yields the stored value, the reverse of GetValueByName in the dialog. A
    // caption not in the list skips the option and does not count as a failure.
    if (const std::optional<QString> v = TZumoVarLists::GetNameByValue(choice.checkOnRun, lists.checkOnRun)) {
        // Set before the store is written, so after a failed write the object already holds the
        // new choice.
        zumo.FwCheckOnRun = *v;
        if (!zumo.WriteSysPmValue(zumo.SysPmSection, zumo.FwCheckOnRunKey, *v))
            return {false, zumo.FwCheckOnRunKey};
    }
    if (const std::optional<QString> v = TZumoVarLists::GetNameByValue(choice.checkOnSelPrt, lists.checkOnSelPrt)) {
        zumo.FwCheckOnSelPrt = *v;
        if (!zumo.WriteSysPmValue(zumo.SysPmSection, zumo.FwCheckOnSelPrtKey, *v))
            return {false, zumo.FwCheckOnSelPrtKey};
    }
    // Two separate tests: the outer one for a row that was not shown, the inner one for a caption
    // without a value.
    if (choice.autoLanguage) {
        if (const std::optional<QString> v = TZumoVarLists::GetNameByValue(*choice.autoLanguage, lists.autoLanguage)) {
            if (!zumo.WriteUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId), *v))
                return {false, QLatin1String(kProtocolAutoSupportId)};
        }
    }
    return {};
}

AboutTexts AboutTextsFor(TOemClass* e)
{
    const auto text = [](const char* key) { return core::langText(QLatin1String(key)); };
    AboutTexts t;
    t.caption = text("FormAbout_Caption");
    if (e != nullptr && e->AboutNameSource == 1) {
        t.name = e->AboutName;
    } else {
        // The source switch is left unchanged, so the next call reads the language file again.
        t.name = ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QStringLiteral("AboutName"));
        if (e != nullptr)
            e->AboutName = t.name;
    }
    // The brackets are needed: + binds tighter than ?:, so without them the label would be drawn
    // into the condition.
    t.version = text("FormAbout_lblVersion") +
                (e != nullptr && e->UseVersion == 1
                     ? e->Version
                     : ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QStringLiteral("_Version")));
    t.rights = e != nullptr && e->RightsLineSource == 1 ? e->RightsLine : text("FormAbout_lblCR");
    t.webLabel = text("FormAbout_lblWS");
    t.web = e != nullptr && e->WebSiteSource == 1 ? e->WebSite : text("FormAbout_lblWS1");
    t.emailLabel = text("FormAbout_lblE");
    t.email = e != nullptr && e->EmailSource == 1 ? e->Email : text("FormAbout_lblE1");
    t.phoneLabel = text("FormAbout_lblT");
    t.phone = e != nullptr && e->PhoneSource == 1 ? e->Phone : text("FormAbout_lblT1");
    t.close = text("FormRTC_btnClose");
    return t;
}

}  // namespace syspara
