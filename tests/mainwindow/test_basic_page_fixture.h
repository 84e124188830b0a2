// Test helpers of the basic settings page: the English texts, the page state of a model, a scripted printer.
#pragma once

#include "mainwindow/pages/basic_page.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "platform/ini_file.h"
#include "printer/mdlConst_Ftn.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QStringList>

#include <ostream>
#include <utility>

static inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace basic_page_test
{

inline QString q(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The texts of a shipped language file, as the window shows them.
inline QString languageFile(const char* id)
{
    return QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_%1.ini").arg(QLatin1String(id));
}

inline void useEnglishTexts()
{
    core::setLangTextProvider([](const QString& key) {
        static const platform::IniFile file(languageFile("1033"));
        return file.readString(QStringLiteral("1033"), key);
    });
    ErrReadDataText = core::langText(QStringLiteral("_Err_ReadData"));
}

// A test that starts from fresh globals with the English texts and leaves fresh globals behind.
class EnglishTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobals();
        useEnglishTexts();
    }
    void TearDown() override
    {
        core::setLangTextProvider({});
        ResetGlobals();
    }
};

// Option lists of a model computed from explicit inputs: the features are exactly the ones given.
class ListsOfModel : public TZumoVarLists
{
public:
    OptionListInputs inputs;
    OptionListInputs ListInputs() const override { return inputs; }
};

// Features that let every gated row of the page be read and written.
inline QSet<QString> allRowFeatures()
{
    return {QLatin1String(FTNNo_Wmqyl), QLatin1String(FTNNo_Wmqyl_Set),
            QLatin1String(FTNNo_ReprintAfterError_SupportStyle__01_IsY)};
}

// The page state the window would hand over for a model: ProtocolGeneration, AltCmdSet and ParamZone set
// globally, the lists and items filled by their model-application rules, with speeds 2 to 5 and a short
// heat adjustment list of -3 to 3 (so that replies outside the items can be tried).
inline BasicPageState stateFor(const QString& model, int generation, const QSet<QString>& features,
                               int altCmdSet = 0)
{
    ProtocolGeneration = generation;
    AltCmdSet = altCmdSet;
    ListsOfModel lists;
    lists.inputs.generation = generation;
    lists.inputs.model = model;
    lists.inputs.displayModel = model;
    lists.inputs.altCmdSet = altCmdSet;
    lists.inputs.languageId = QStringLiteral("1033");
    lists.inputs.feature = [features](const QString& id) { return features.contains(id); };
    BasicPageState::FillLists(lists, generation);
    BasicPageState s = BasicPageState::Current(lists);
    s.items[std::size_t(BasicRow::PrintSpeed)] = {"2", "3", "4", "5"};
    s.items[std::size_t(BasicRow::HeatAdj)] = {"-3", "-2", "-1", "0", "1", "2", "3"};
    return s;
}

// Every check box ticked.
inline RwTicks allTicked()
{
    RwTicks t;
    t.set();
    return t;
}

// What a row of the page shows, for comparing whole pages in one assertion.
inline QStringList shownTexts(const BasicPageValues& values)
{
    QStringList out;
    for (int i = 0; i < kBasicRowCount; ++i) {
        const BasicRowValue& v = values.rows[std::size_t(i)];
        out << q(kBasicPageRows[std::size_t(i)].control) + QLatin1Char('=') +
                   (v.valid ? v.text : QStringLiteral("-"));
    }
    return out;
}

// A printer that answers from tables and records what it was asked, in order ("getval word",
// "getkey id"). A word or key missing from its table is not answered.
class ScriptedPrinter final : public ParamReader
{
public:
    QMap<QString, TextReply> words;          // by word without quotes
    QMap<std::uint16_t, std::uint32_t> keys; // whole numbers
    QStringList asked;

    TextReply getVal(std::string_view quotedWord) override
    {
        const QString word = q(quotedWord.substr(1, quotedWord.size() - 2));
        asked << QStringLiteral("getval ") + word;
        return words.value(word);
    }
    std::optional<std::uint32_t> getKeyNumber(std::uint16_t id, NumKeyType) override
    {
        asked << QStringLiteral("getkey %1").arg(id);
        if (!keys.contains(id))
            return std::nullopt;
        return keys.value(id);
    }
};

} // namespace basic_page_test
