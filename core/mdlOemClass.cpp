// Editions of the utility: the base edition object and the factory that picks one by ToolType and OemCo.
#include "core/mdlOemClass.h"

#include <QDir>
#include <QLoggingCategory>

// Turns a ToolType and OemCo pair into an edition object that holds the lists, texts and switches
// of one edition. CreateEdition asks FindEdition for a table row and builds a TOemEdition from it,
// or a plain TOemClass when no row matches. The constructors fill the fields from the row and a
// private copy of the environment; Setup, run last by the factory, adds the project code and makes
// the folder named after it. TOemEdition keeps a reference to its row, not a copy, so the row must
// outlive the edition.
Q_LOGGING_CATEGORY(lcEdition, "core.edition")

namespace
{

// Language ids and the Chinese remark that debug mode adds to each display name.
struct LanguageRemark {
    const char* id;
    const char* remark;
};
constexpr LanguageRemark kLanguageRemarks[] = {
    {"2052", "简体中文"}, {"1028", "繁体中文"}, {"1033", "英文"}, {"1034", "西班牙文"},
    {"1049", "俄文"},     {"1041", "日文"},     {"1036", "法文"}, {"1046", "葡萄牙文"},
};

// Appends with a comma only when both sides have text, so no empty model name arises: "A,B" and
// "C" give "A,B,C", while an empty side returns the other unchanged. A null extra converts to an
// empty string and adds nothing.
QString joinModels(const QString& list, const char* extra)
{
    const QString more = QString::fromUtf8(extra);
    if (more.isEmpty())
        return list;
    if (list.isEmpty())
        return more;
    return list + u',' + more;
}

} // namespace

// ---- TOemClass ----

TOemClass::TOemClass(const TOemEnvironment& env) : env_(env)
{
    // These four names stand in the order of the default LanguageIdList, 2052, 1028, 1033, 1034;
    // reordering one without the other would pair names with wrong ids.
    LanguageList =
        QStringList{env_.Lang_Word_CN, env_.Lang_Word_TW, env_.Lang_Word_EN, env_.Lang_Word_ES}.join(u',');
}

TOemClass::~TOemClass() = default;

QString TOemClass::GetPrinterList() const
{
    return QString();
}

void TOemClass::Setup() {}

QString TOemClass::EditionClassName() const
{
    return QStringLiteral("TOemClass");
}

void TOemClass::CreateUserDataDir()
{
    QString root = env_.UserDataRoot;
    // Strips every trailing slash but leaves a lone "/", so "/data//" becomes "/data" and "///"
    // becomes "/", which the next test then rejects.
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    if (root.isEmpty() || root == u"/" || QDir::isRelativePath(root)) {
        // Never fall back to the file-system root or the working folder.
        qCWarning(lcEdition) << "no usable user-data root" << root << "for the edition folder" << ProjectCode;
        UserDataDir = QString();
        return;
    }
    const QString projectDir = root + u'/' + ProjectCode + u'/';
    // mkpath makes the missing parents too and succeeds when the folder already exists, so
    // repeated starts are harmless.
    UserDataDir = projectDir + QStringLiteral("OcUserData/");
    if (!QDir().mkpath(UserDataDir))
        qCWarning(lcEdition) << "cannot create the edition's user-data folder" << UserDataDir;
}

QString TOemClass::languageName(const QString& id) const
{
    if (id == u"2052")
        return env_.Lang_Word_CN;
    if (id == u"1028")
        return env_.Lang_Word_TW;
    if (id == u"1033")
        return env_.Lang_Word_EN;
    if (id == u"1034")
        return env_.Lang_Word_ES;
    if (id == u"1049")
        return env_.Lang_Word_RU;
    if (id == u"1041")
        return env_.Lang_Word_JP;
    if (id == u"1036")
        return env_.Lang_Word_Fy;
    if (id == u"1046")
        return env_.Lang_Word_PT;
    return QString();
}

// ---- TOemEdition ----

TOemEdition::TOemEdition(const OemEditionData& data, const TOemEnvironment& env) : TOemClass(env), data_(data)
{
    UsePrinterList = 1;
    PrinterListSet = 1;
    UseLanguageList = 1;
    UseSecondPrinterList = 1;
    UseVersion = 1;
    AboutPanelMode = 1;
    AboutNameSource = 1;
    AppTitleSource = 1;

    PrinterList = QString::fromUtf8(data.printerList);
    // Debug models and marker models are independent additions: with both flags set, the row's own
    // models come first, then the debug ones, then the marker ones. Duplicates are not removed.
    if (env.DebugMode)
        PrinterList = joinModels(PrinterList, data.debugModels);
    if (env.RealTestMarker)
        PrinterList = joinModels(PrinterList, data.testMarkerModels);

    // A row without its own ids keeps the base class's default list and leaves UseLanguageIdList
    // at 0; the names below are then built from that default.
    if (data.languageIdList != nullptr) {
        UseLanguageIdList = 1;
        LanguageIdList = QString::fromUtf8(data.languageIdList);
    }
    // The names follow the ids one for one, so a name picked in the language box finds its id.
    QStringList names;
    for (const QString& id : LanguageIdList.split(u',')) {
        // An id without a name still adds an empty entry, which keeps the positions of both lists
        // equal. In debug mode, id 1033 with the name "English" becomes "English(英文)".
        QString name = languageName(id);
        if (env.DebugMode) {
            for (const LanguageRemark& r : kLanguageRemarks)
                if (id == QLatin1String(r.id))
                    name += u'(' + QString::fromUtf8(r.remark) + u')';
        }
        names << name;
    }
    LanguageList = names.join(u',');

    SecondPrinterList = QString::fromUtf8(data.secondPrinterList);
    CaptionStyle = data.captionStyle;
    CaptionFromLanguage = data.captionFromLanguage ? 1 : 0;
    FirmName = QString::fromUtf8(data.firmName);
    Version = QString::fromUtf8(data.version);
    ShowAboutPanel = data.showAboutPanel ? 1 : 0;
    LogoFile = QString::fromUtf8(data.logoFile);
    ClearLogoOnError = data.clearLogoOnError ? 1 : 0;
    ShowCompanyIntro = data.showCompanyIntro ? 1 : 0;
    ShowAboutButton = data.showAboutButton ? 1 : 0;
    AboutName = QString::fromUtf8(data.aboutName);
    AppTitle = QString::fromUtf8(data.appTitle);
    UseSetTool2 = data.useSetTool2 ? 1 : 0;
}

QString TOemEdition::GetPrinterList() const
{
    return PrinterList;
}

void TOemEdition::Setup()
{
    TOemClass::Setup();
    // The project code must be set before CreateUserDataDir, which uses it as a folder name in the
    // path.
    EditionGuid = QString::fromLatin1(data_.editionGuid);
    ProjectCode = QString::fromLatin1(data_.projectCode);
    CreateUserDataDir();
}

QString TOemEdition::EditionClassName() const
{
    return QString::fromLatin1(data_.className);
}

// ---- Factory ----

const OemEditionData* FindEdition(const QString& toolType, const QString& oemCo)
{
    if (toolType != QLatin1String(kEditionToolType))
        return nullptr;
    // Rows are tried in table order, each by its main name and then its alias, so an earlier row's
    // alias wins over a later row's main name.
    for (const OemEditionData& e : OemEditions()) {
        if (oemCo == QLatin1String(e.oemCo))
            return &e;
        if (e.oemCoAlias != nullptr && oemCo == QLatin1String(e.oemCoAlias))
            return &e;
    }
    return nullptr;
}

std::unique_ptr<TOemClass> CreateEdition(const QString& toolType, const QString& oemCo,
                                         const TOemEnvironment& env)
{
    std::unique_ptr<TOemClass> edition;
    if (const OemEditionData* data = FindEdition(toolType, oemCo))
        edition = std::make_unique<TOemEdition>(*data, env);
    else
        edition = std::make_unique<TOemClass>(env);
    // Set after construction, so the constructors cannot read these two, but Setup can. Setup is
    // called here rather than in a constructor because a virtual call from the base constructor
    // would not reach the derived override.
    edition->ToolType = toolType;
    edition->OemCo = oemCo;
    edition->Setup();
    return edition;
}
