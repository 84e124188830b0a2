// Test guard: every language lookup (the language object, core::langText, ReadLanguageText) answers from the shipped language files in one language.
#pragma once

#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"

#include <QString>

class ShippedLanguage {
public:
    // The shipped folder resources/ of the source tree, in language `id` ("1033" English by default).
    explicit ShippedLanguage(const QString& id = QStringLiteral("1033"))
        : savedDir_(LanguageDir), savedFile_(LangIniFileName), savedId_(CurLanguageId), ownsObject_(ConstLangV == nullptr)
    {
        LanguageDir = folder();
        LangIniFileName = QLatin1String(kBaseLanguageFileName);
        CurLanguageId = id;
        if (ownsObject_) {
            TConstLangVInputs in;
            in.SystemLanguageId = id.toUInt();
            in.ExeDir = folder();
            in.IniDir = folder();
            in.OptionFileName = QStringLiteral("Option.ini");
            CreateConstLangV(in);
        }
        // The language choice at start accepts only some ids; the test's language is set afterwards.
        ConstLangV->SetLanguageId(id);
        ConstLangV->LoadAllTexts();
        LoadCommonMessages();
    }
    ~ShippedLanguage()
    {
        if (ownsObject_)
            FreeConstLangV();
        LanguageDir = savedDir_;
        LangIniFileName = savedFile_;
        CurLanguageId = savedId_;
        LoadCommonMessages();
    }
    ShippedLanguage(const ShippedLanguage&) = delete;
    ShippedLanguage& operator=(const ShippedLanguage&) = delete;

    static QString folder() { return QStringLiteral(PU_SOURCE_DIR "/resources/"); }

    // The text of `key` as the user reads it in the guard's language.
    static QString text(const char* key) { return core::langText(QLatin1String(key)); }

private:
    QString savedDir_;
    QString savedFile_;
    QString savedId_;
    bool ownsObject_;
};
