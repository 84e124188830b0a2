// Editions of the utility: the base edition object and the factory that picks one by ToolType and OemCo.
#pragma once

#include "core/oem_edition_table.h"

#include <QString>
#include <cstdint>
#include <memory>

// What an edition reads from the rest of the program when it is built: the debug flag, the test-models
// marker, the display names of the languages (from the language object) and the user-data root.
struct TOemEnvironment {
    bool DebugMode = false;
    bool RealTestMarker = false;
    QString UserDataRoot; // folder under which the edition's own folder is made; no trailing '/'
    // Display names of the languages, keys "Lang_Word_CN" .. "Lang_Word_PT" of [Global].
    QString Lang_Word_CN, Lang_Word_TW, Lang_Word_EN, Lang_Word_ES;
    QString Lang_Word_RU, Lang_Word_JP, Lang_Word_Fy, Lang_Word_PT;
};

// The base edition: every field at its default. Editions of the table derive from it.
class TOemClass
{
public:
    explicit TOemClass(const TOemEnvironment& env);
    virtual ~TOemClass();
    TOemClass(const TOemClass&) = delete;
    TOemClass& operator=(const TOemClass&) = delete;

    // Comma-separated model names; the base edition has none.
    virtual QString GetPrinterList() const;
    // Sets the edition's GUID and project code and makes its user-data folder; the base does nothing.
    virtual void Setup();
    // Name of the edition's class ("TOemClass" for the base edition, "TVelkaVelka", ...).
    virtual QString EditionClassName() const;

    // Makes <user-data root>/<project code>/OcUserData/ and stores it in UserDataDir. A folder that cannot
    // be made is reported through the log; the path is kept, its users fail later on their own.
    void CreateUserDataDir();

    QString ToolType;
    QString OemCo;
    QString PathDelim = QStringLiteral("/");
    QString EditionGuid; // 32 hexadecimal digits
    QString ProjectCode; // 9 to 15 letters and digits; name of the edition's folder
    QString UserDataDir; // with a trailing '/'
    std::int32_t UsePrinterList = 0;
    std::int32_t PrinterListSet = 0;
    QString PrinterList; // comma-separated model names
    std::int32_t CheckPrinterList = 0;
    std::int32_t CheckLanguageList = 0;
    std::int32_t UseLanguageList = 0;
    QString LanguageList; // comma-separated display names, in the order of LanguageIdList
    std::int32_t UseLanguageIdList = 0;
    QString LanguageIdList = QStringLiteral("2052,1028,1033,1034");
    std::int32_t UseSecondPrinterList = 0;
    QString SecondPrinterList; // comma-framed
    std::int32_t CaptionStyle = 0;
    std::int32_t CaptionFromLanguage = 0;
    QString FirmName;
    std::int32_t UseVersion = 0;
    QString Version;
    std::int32_t AboutPanelMode = 2;
    std::int32_t ShowAboutPanel = 1;
    std::uint8_t ShowLogo = 1;
    QString LogoFile = QStringLiteral("zumo.png"); // in the sub-folder "icon"
    std::int32_t ClearLogoOnError = 0;
    std::int32_t ShowCompanyIntro = 1;
    std::int32_t ShowAboutButton = 1;
    // Source 1: the edition's text is shown; otherwise the language file's text.
    std::int32_t AboutNameSource = 2;
    QString AboutName;
    std::int32_t AppTitleSource = 2;
    QString AppTitle;
    std::int32_t RightsLineSource = 2;
    QString RightsLine;
    std::int32_t WebSiteSource = 2;
    QString WebSite;
    std::int32_t EmailSource = 2;
    QString Email;
    std::int32_t PhoneSource = 2;
    QString Phone;
    std::int32_t ExtraAboutSource = 2;
    QString ExtraAbout;
    std::int32_t UseSetTool2 = 0; // 1: the alternative main window

protected:
    // Display name of a language id ("2052" -> Lang_Word_CN ...), empty for an id without a name.
    QString languageName(const QString& id) const;
    TOemEnvironment env_;
};

// An edition of the table: the same behaviour for all, the data of its row.
class TOemEdition : public TOemClass
{
public:
    TOemEdition(const OemEditionData& data, const TOemEnvironment& env);
    QString GetPrinterList() const override;
    void Setup() override;
    QString EditionClassName() const override;
    const OemEditionData& data() const { return data_; }

private:
    const OemEditionData& data_;
};

// The row chosen by ToolType and OemCo (both compared exactly), or null for the base edition.
const OemEditionData* FindEdition(const QString& toolType, const QString& oemCo);

// The factory: builds the edition of the first matching row (else the base edition), sets its ToolType
// and OemCo to the values given and runs its Setup.
std::unique_ptr<TOemClass> CreateEdition(const QString& toolType, const QString& oemCo,
                                         const TOemEnvironment& env);
