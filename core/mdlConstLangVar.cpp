// Interface texts: choice of the interface language, the language-file lookup and the text singleton.
#include "core/mdlConstLangVar.h"

#include "core/lang_text_fields.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "platform/dynamic_library.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/system_language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <mutex>

// Chooses the interface language and serves its texts in two ways: as fields filled once in the
// singleton, and as lookups by key at any time. The inputs are collected first; the constructor
// then settles the language id, reads the texts from ini files and binds the optional library
// last. After that the object's lookup is registered as the text provider. The free reading
// functions work on the global language settings and the methods on the object's own, but both
// find the file through LanguageFilePath and read it with core::ReadLangFileText.
TConstLangV* ConstLangV = nullptr;

namespace
{

QString withSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

// The command-line switches of the interface language, compared exactly.
struct LanguageSwitch {
    const char* argument;
    const char* languageId;
};
constexpr LanguageSwitch kLanguageSwitches[] = {
    {.argument = "-CN", .languageId = "2052"}, {.argument = "-EN", .languageId = "1033"},
    {.argument = "-TW", .languageId = "1028"}, {.argument = "-JP", .languageId = "1041"},
    {.argument = "-RU", .languageId = "1049"}, {.argument = "-PT", .languageId = "1046"},
    {.argument = "-ES", .languageId = "1034"},
};

constexpr std::uint32_t kPrimarySpanish = 0x0A;
constexpr std::uint32_t kSpanishSpain = 1034;
constexpr std::uint32_t kPortuguesePortugal = 2070;
constexpr std::uint32_t kPortugueseBrazil = 1046;
constexpr std::uint32_t kChineseHongKong = 3076;
constexpr std::uint32_t kChineseMacao = 5124;
constexpr std::uint32_t kChineseTaiwan = 1028;

QString applyFix(QString text, TextFix fix)
{
    return fix == TextFix::Trim ? text.trimmed() : text;
}

// Name of a Windows language id as the system gives it ("Chinese (China)"); empty when no locale has it.
QString languageNameOfId(std::uint32_t languageId)
{
    const auto nameOf = [](const QLocale& l) {
        return QLocale::languageToString(l.language()) + QStringLiteral(" (") +
               QLocale::territoryToString(l.territory()) + QLatin1Char(')');
    };
    // A locale the id table does not know also answers the default id; only English locales count for it.
    const auto hasId = [languageId](const QLocale& l) {
        if (l.language() == QLocale::C)
            return false;
        const std::uint16_t id = platform::languageIdForLocale(l.name());
        return id == languageId && (id != platform::kDefaultLanguageId || l.language() == QLocale::English);
    };
    const QLocale system = QLocale::system();
    // Trying the system locale first usually avoids the slow search, and makes its territory win
    // when several locales share one id.
    if (hasId(system))
        return nameOf(system);
    // Searching every locale is slow; remember the answers (they never change while the program runs).
    static std::mutex cacheMutex;
    static QHash<std::uint32_t, QString> cache;
    // Held during the search as well, so a second thread waits for the answer instead of searching
    // again. An id without a locale is stored with an empty name and is not searched for twice.
    std::lock_guard<std::mutex> lock(cacheMutex);
    const auto cached = cache.constFind(languageId);
    if (cached != cache.constEnd())
        return *cached;
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    const auto it = std::find_if(all.cbegin(), all.cend(), hasId);
    const QString name = it != all.cend() ? nameOf(*it) : QString();
    cache.insert(languageId, name);
    return name;
}

// A zero-terminated UTF-16 copy of a text for a library call.
std::u16string utf16(const QString& text)
{
    // The result owns the characters, so callers keep it in a variable while the library uses the
    // pointer from c_str().
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

} // namespace

// ---- Language files ----

bool IsLanguageIdWithFile(const QString& id)
{
    return std::any_of(std::begin(kLanguageIdsWithFile), std::end(kLanguageIdsWithFile),
                       [&id](const char* known) { return id == QLatin1String(known); });
}

QString LanguageFilePath(const QString& dir, const QString& baseFileName, const QString& currentId,
                         const QString& file, const QString& section)
{
    // Only the section of the current language in the base file moves to a file of its own, and
    // only for an id known to have one: section "1033" with current id "1033" gives the prefix
    // followed by "1033.ini". Other sections, such as "Global", and other files are read from the
    // named file itself.
    if (file == baseFileName && section == currentId && IsLanguageIdWithFile(section))
        return dir + QLatin1String(kLanguageFilePrefix) + section + QStringLiteral(".ini");
    return dir + file;
}

QString LanguageFileName(const QString& file, const QString& section)
{
    return LanguageFilePath(LanguageDir, LangIniFileName, CurLanguageId, file, section);
}

void ReadLanguageText(const QString& file, const QString& section, const QString& key, QString& text)
{
    text = core::ReadLangFileText(LanguageFileName(file, section), section, key);
}

QString ReadLanguageText(const QString& file, const QString& section, const QString& key)
{
    QString text;
    ReadLanguageText(file, section, key, text);
    return text;
}

// Uses the file name and language id in force at the time of the call, so after a language change
// these globals keep the old texts until it is called again.
void LoadCommonMessages()
{
    struct CommonText {
        const char* key;
        QString* target;
    };
    const CommonText texts[] = {
        {.key = "_MSG_Title_Message", .target = &MsgTitleMessage},
        {.key = "_MSG_Title_Error", .target = &MsgTitleError},
        {.key = "_MSG_Title_Warn", .target = &MsgTitleWarn},
        {.key = "_Err_CreatePrinter", .target = &ErrCreatePrinterText},
        {.key = "_Err_OpenPort", .target = &ErrOpenPortText},
        {.key = "_Err_WriteData", .target = &ErrWriteDataText},
        {.key = "_Err_ReadData", .target = &ErrReadDataText},
        {.key = "_Err_CheckSum", .target = &ErrCheckSumText},
        {.key = "_E_IC", .target = &ErrImageConvertText},
        {.key = "_E_ITW", .target = &ErrImageWidthText},
    };
    for (const CommonText& t : texts)
        ReadLanguageText(LangIniFileName, CurLanguageId, QLatin1String(t.key), *t.target);
}

// Replaces each "%s" with the next argument and "%%" with one percent sign: "Port %s: 100%%" with
// "COM1" gives "Port COM1: 100%". A "%s" without an argument left becomes nothing, and surplus
// arguments are ignored. Other sequences such as "%d", and a percent sign at the very end, are
// copied unchanged.
QString FormatLanguageText(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar d = format.at(i + 1);
            if (d == QLatin1Char('s')) {
                // Arguments are appended without being scanned, so a "%s" inside one stays literal
                // and cannot use up the next argument.
                if (next < args.size())
                    out += args.at(next);
                ++next;
                ++i;
                continue;
            }
            if (d == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// ---- Language choice ----

QString LanguageIdFromCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return QString();
    // Only the first argument can be a switch; "-EN" in second place has no effect.
    const QString& first = arguments.first();
    for (const LanguageSwitch& s : kLanguageSwitches) {
        if (first == QLatin1String(s.argument))
            return QLatin1String(s.languageId);
    }
    return QString();
}

std::uint32_t MapSystemLanguageId(std::uint32_t languageId)
{
    // A Windows language id holds the primary language in its low 10 bits and the regional variant
    // above them. For 2058 this gives primary 10 and sub 2, so Mexican Spanish becomes 1034. A
    // bare 10 has sub 0 and stays as it is.
    const std::uint32_t primary = languageId & 0x3FF;
    const std::uint32_t sub = languageId >> 10;
    if (primary == kPrimarySpanish && sub >= 1 && sub <= 20)
        return kSpanishSpain;
    if (languageId == kPortuguesePortugal)
        return kPortugueseBrazil;
    if (languageId == kChineseHongKong || languageId == kChineseMacao)
        return kChineseTaiwan;
    return languageId;
}

bool LanguageIdInList(const QString& id, const QString& list)
{
    // Splitting an empty list, or one with a trailing comma, yields an empty item that an empty id
    // would match.
    if (id.isEmpty())
        return false;
    const QStringList items = list.split(QLatin1Char(','));
    return std::any_of(items.cbegin(), items.cend(),
                       [&id](const QString& item) { return item.trimmed() == id; });
}

// ---- The text singleton ----

// What the core::langText provider needs, kept apart so that a call from another thread never sees a
// half-changed language id and never outlives the data it reads.
struct TConstLangV::LookupState {
    // Guards the three fields below; they are written and read as a set.
    std::mutex mutex;
    QString dir;
    QString baseFileName;
    QString languageId;
};

// The order of the steps matters. The switch comes first because ResolveLanguage takes the system
// language only while LanguageId is empty, and the folders and the base file name must be set
// before any file is read. LangInit runs before the library is told the language.
TConstLangV::TConstLangV(const TConstLangVInputs& inputs)
    : inputs_(inputs), lookup_(std::make_shared<LookupState>())
{
    // 1. One-time flags and cached ids start cleared (member initialisers).
    // 2. The command-line switch.
    GetCmdLineLanguage();
    // 3. The base file name.
    InitLanguageIniName();
    // 4. Folders and edition settings of the global state.
    ExeDir = withSlash(inputs_.ExeDir);
    IniDir = withSlash(inputs_.IniDir.isEmpty() ? inputs_.ExeDir : inputs_.IniDir);
    FoldersDone = true;
    OptionFileName = inputs_.OptionFileName;
    OptionFileNameDone = true;
    ToolType = inputs_.ToolType;
    OemCo = inputs_.OemCo;
    DebugMode = inputs_.DebugMode;
    EditionSettingsDone = true;
    // 5. The language choice.
    QString id;
    QString name;
    ResolveLanguage(id, name);
    PublishLookup();
    // 6. Every text from the ini files (the library is not bound yet).
    LoadAllTexts();
    // 7. Language-id constants, display names, port words.
    LcidZhCn = QStringLiteral("2052");
    LcidEnUs = QStringLiteral("1033");
    LcidZhTw = QStringLiteral("1028");
    LcidFrFr = QStringLiteral("1036");
    LcidEsEs = QStringLiteral("1034");
    LcidRuRu = QStringLiteral("1049");
    LcidJaJp = QStringLiteral("1041");
    LcidPtBr = QStringLiteral("1046");
    // This section is not a language id, so the display names of the languages come from the base
    // file whichever language is chosen.
    const QString global = QStringLiteral("Global");
    Lang_Word_CN = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_CN"));
    Lang_Word_EN = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_EN"));
    Lang_Word_TW = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_TW"));
    Lang_Word_Fy = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_Fy"));
    Lang_Word_ES = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_ES"));
    Lang_Word_RU = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_RU"));
    Lang_Word_JP = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_JP"));
    Lang_Word_PT = ReadLangString(LanguageIniName, global, QStringLiteral("Lang_Word_PT"));
    PortWordUsb = QStringLiteral("USB");
    PortWordCom = QStringLiteral("COM");
    PortWordLpt = QStringLiteral("LPT");
    PortWordEth = QStringLiteral("ETH");
    // 8. The language library, when it is there.
    BindLanguageLibrary();
    // 9. Its initialisation.
    if (LangInit)
        LangInit();
    // 10. The current language.
    SetDllLanguage();
}

TConstLangV::~TConstLangV()
{
    // Must run while the library is still loaded. The entry pointers are then cleared before the
    // handle goes, since they would point into unmapped code afterwards.
    if (LangUnInit)
        LangUnInit();
    LangInit = nullptr;
    LangUnInit = nullptr;
    LangSetLanguageID = nullptr;
    LangSetLanguageFN_FullName = nullptr;
    LangGet = nullptr;
    LangReadIni = nullptr;
    LangDllHandle.reset(); // unloads only what was loaded
}

QString TConstLangV::GetCmdLineLanguage()
{
    if (!CmdLineLanguageDone) {
        CmdLineLanguageId = LanguageIdFromCommandLine(inputs_.Arguments);
        // Without a matching switch LanguageId is left alone, which lets ResolveLanguage fall back
        // to the system language.
        if (!CmdLineLanguageId.isEmpty())
            LanguageId = CmdLineLanguageId;
        CmdLineLanguageDone = true;
    }
    return CmdLineLanguageId;
}

QString TConstLangV::InitLanguageIniName()
{
    if (!LanguageIniNameDone) {
        LanguageIniName = QLatin1String(kBaseLanguageFileName);
        LanguageIniNameDone = true;
    }
    return LanguageIniName;
}

// Settles the language once and answers later calls from the stored result. The command-line id
// goes before the mapped system id, debug mode overrides both, and an id outside the supported
// list is replaced by the default named in the base file.
void TConstLangV::ResolveLanguage(QString& id, QString& name)
{
    if (LanguageResolved) {
        id = ResolvedLanguageId;
        name = ResolvedLanguageName;
        return;
    }
    const std::uint32_t mapped = MapSystemLanguageId(inputs_.SystemLanguageId);
    // Already filled when a command-line switch matched; the system language then has no say in
    // the id.
    if (LanguageId.isEmpty())
        LanguageId = QString::number(mapped);
    if (DebugMode)
        LanguageId = QStringLiteral("1049");
    LanguageName = languageNameOfId(mapped).left(256);
    // Whole ids only: a part of an id ("0", "20") must not pass for a supported language.
    if (!LanguageIdInList(LanguageId, QLatin1String(kSupportedLanguageIds))) {
        const QString baseFile = IniDir + LanguageIniName;
        const platform::IniFile base(baseFile);
        const QString collect = QStringLiteral("LanguageCollect");
        LanguageId = base.readString(collect, QStringLiteral("DefaultLanguageID"), QString());
        LanguageName = base.readString(collect, QStringLiteral("DefaultLanguageName"), QString());
        if (DebugMode)
            LanguageId = QStringLiteral("2052");
    }
    ResolvedLanguageId = LanguageId;
    ResolvedLanguageName = LanguageName;
    LanguageResolved = true;
    id = ResolvedLanguageId;
    name = ResolvedLanguageName;
}

QString TConstLangV::LanguageFileName(const QString& file, const QString& section) const
{
    return LanguageFilePath(IniDir, LanguageIniName, LanguageId, file, section);
}

QString TConstLangV::ReadLangString(const QString& file, const QString& section, const QString& key) const
{
    return core::ReadLangFileText(LanguageFileName(file, section), section, key);
}

QString TConstLangV::ReadText(const QString& key) const
{
    return ReadLangString(LanguageIniName, LanguageId, key);
}

QString TConstLangV::ReadLangStringViaDll(const QString& file, const QString& section,
                                          const QString& key) const
{
    // This is also the path of every library field while the constructor loads the texts, because
    // the library is bound only after that.
    if (!LangReadIni)
        return ReadLangString(file, section, key);
    std::array<char16_t, kLangTextChars> keyBuffer{};
    // Zeroed beforehand, so an entry that writes nothing yields an empty text rather than leftover
    // memory.
    std::array<char16_t, kLangTextChars> textBuffer{};
    platform::copyToBuffer(key, keyBuffer.data(), keyBuffer.size());
    // The library is given the file name (the base name, not a path) and the language id; it finds the
    // file itself.
    const std::u16string fileText = utf16(file);
    const std::u16string sectionText = utf16(section);
    LangReadIni(fileText.c_str(), sectionText.c_str(), keyBuffer.data(), textBuffer.data(), kLangTextChars);
    // Whatever came back, the text ends inside the buffer: at most kLangTextChars - 1 characters.
    textBuffer.back() = 0;
    return core::FinishedLangText(key, platform::textFromBuffer(textBuffer.data(), textBuffer.size()));
}

// Takes effect at once for lookups by key, but not for what was set up earlier: the fields keep
// their texts until LoadAllTexts, the library keeps its language until SetDllLanguage, and
// ResolveLanguage goes on returning its stored first result.
void TConstLangV::SetLanguageId(const QString& id)
{
    LanguageId = id;
    PublishLookup();
}

void TConstLangV::LoadMessageTitles()
{
    MSG_Title_Message = ReadText(QStringLiteral("_MSG_Title_Message"));
    MSG_Title_Error = ReadText(QStringLiteral("_MSG_Title_Error"));
}

void TConstLangV::LoadAllTexts()
{
    LoadMessageTitles();
    // The table drives the loading through member pointers, so a further text needs its field and
    // a table row but no code here.
    for (const LangTextField& f : LangTextFields()) {
        const QString key = QString::fromUtf16(f.key);
        QString text = f.source == TextSource::Library
                           ? ReadLangStringViaDll(LanguageIniName, LanguageId, key)
                           : ReadText(key);
        text = applyFix(std::move(text), f.fix);
        this->*f.field = text;
        // The second field receives the text after the fix, so both hold exactly the same string.
        if (f.copyTo)
            this->*f.copyTo = text;
    }
}

// Tells the library the current language, first by id and then by file. Either entry may be
// unbound, and without a library the method does nothing. LangInit must have run before.
void TConstLangV::SetDllLanguage()
{
    if (LangSetLanguageID) {
        const std::u16string id = utf16(LanguageId);
        LangSetLanguageID(id.c_str());
    }
    if (LangSetLanguageFN_FullName) {
        const QString path = LanguageFileName(LanguageIniName, LanguageId);
        // With no file at that path the library is given only the id.
        if (QFileInfo::exists(path)) {
            const std::u16string full = utf16(QFileInfo(path).absoluteFilePath());
            LangSetLanguageFN_FullName(full.c_str());
        }
    }
}

QString TConstLangV::TextOfKey(const QString& key) const
{
    return lookupText(*lookup_, key);
}

QString TConstLangV::lookupText(LookupState& state, const QString& key)
{
    QString path;
    QString section;
    {
        // Id and path are taken together under the lock, so they belong to the same language. The
        // file is read after the release, so slow disk access does not hold up PublishLookup.
        std::lock_guard<std::mutex> lock(state.mutex);
        section = state.languageId;
        // The section is passed as the current id too, so only the question whether that id has
        // its own file decides between the two paths.
        path = LanguageFilePath(state.dir, state.baseFileName, section, state.baseFileName, section);
    }
    return core::ReadLangFileText(path, section, key);
}

std::function<QString(const QString&)> TConstLangV::MakeTextProvider() const
{
    // Holds the lookup data, not the object: a call that races with FreeConstLangV still reads valid data.
    std::shared_ptr<LookupState> state = lookup_;
    return [state](const QString& key) { return lookupText(*state, key); };
}

void TConstLangV::BindLanguageLibrary()
{
    LangDllPath = ExeDir + QLatin1String(kLangLibraryRelPath);
    if (!QFileInfo::exists(LangDllPath))
        return; // no library: every text comes from the ini files
    auto lib = std::make_unique<platform::DynamicLibrary>();
    if (!lib->load(QFileInfo(LangDllPath).absoluteFilePath()))
        return; // not loadable: the same as no library
    // Each entry is looked up on its own and tested for null before use, so one that is absent
    // switches off just its own calls.
    LangInit = reinterpret_cast<TLangInitFn>(lib->symbol("LangInit"));
    LangUnInit = reinterpret_cast<TLangUnInitFn>(lib->symbol("LangUnInit"));
    LangSetLanguageID = reinterpret_cast<TLangSetLanguageIDFn>(lib->symbol("LangSetLanguageID"));
    LangSetLanguageFN_FullName =
        reinterpret_cast<TLangSetLanguageFNFullNameFn>(lib->symbol("LangSetLanguageFN_FullName"));
    LangGet = reinterpret_cast<TLangGetFn>(lib->symbol("LangGet"));
    LangReadIni = reinterpret_cast<TLangReadIniFn>(lib->symbol("LangReadIni"));
    // The member now keeps the library loaded; left in the local variable it would be unloaded on
    // return and the pointers above would dangle.
    LangDllHandle = std::move(lib);
}

void TConstLangV::PublishLookup()
{
    // All three values change under one lock, so a lookup on another thread never pairs the new id
    // with the old folder. Whatever changes one of these members must call this again.
    std::lock_guard<std::mutex> lock(lookup_->mutex);
    lookup_->dir = IniDir;
    lookup_->baseFileName = LanguageIniName;
    lookup_->languageId = LanguageId;
}

// ---- Creation and release ----

TConstLangVInputs CollectConstLangVInputs()
{
    TConstLangVInputs in;
    // Qt can supply the arguments only while an application object exists; without one the list
    // stays empty and no switch applies.
    if (QCoreApplication::instance()) {
        in.Arguments = QCoreApplication::arguments();
        if (!in.Arguments.isEmpty())
            in.Arguments.removeFirst(); // the program itself
    }
    in.SystemLanguageId = platform::systemLanguageId();
    in.ExeDir = withSlash(platform::exeDir());
    in.IniDir = in.ExeDir;
    in.OptionFileName = QStringLiteral("Option.ini");
    // The values set above are defaults. The global object replaces them when it exists, but an
    // empty folder from it leaves the program folder in place.
    if (GlobalVar != nullptr) {
        QString exeFolder;
        QString iniFolder;
        std::uint8_t done = 0;
        GlobalVar->GetExeDirs(exeFolder, iniFolder, done);
        if (!exeFolder.isEmpty())
            in.ExeDir = withSlash(exeFolder);
        if (!iniFolder.isEmpty())
            in.IniDir = withSlash(iniFolder);
        in.DebugMode = GlobalVar->DebugMode == 1;
        in.OptionFileName = GlobalVar->OptionFileName;
        in.ToolType = GlobalVar->ToolType;
        in.OemCo = GlobalVar->OemCo;
    }
    return in;
}

void CreateConstLangV()
{
    if (ConstLangV)
        return;
    CreateConstLangV(CollectConstLangVInputs());
}

void CreateConstLangV(const TConstLangVInputs& inputs)
{
    // An existing object is kept and the new inputs are ignored; applying others takes a
    // FreeConstLangV first.
    if (ConstLangV)
        return;
    ConstLangV = new TConstLangV(inputs);
    // Registered only after the constructor has finished, when the lookup data is already
    // published.
    core::setLangTextProvider(ConstLangV->MakeTextProvider());
}

void FreeConstLangV()
{
    if (!ConstLangV)
        return;
    // The provider goes first so that new lookups stop using this object's data; one already
    // running holds its own share of it. The global pointer is cleared before the delete, so code
    // reached from the destructor finds null instead of a half-destroyed object, and a later
    // create call can start afresh.
    core::setLangTextProvider(nullptr);
    TConstLangV* object = ConstLangV;
    ConstLangV = nullptr;
    delete object;
}
