// Shared set-up of the language tests: a program folder with language files written by the test.
#pragma once

#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace langtest
{

// A temporary program folder; LOCALAPPDATA points into it and the process-wide texts are reset after
// each test.
class LangFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QByteArray old = qgetenv("LOCALAPPDATA");
        hadLocalAppData_ = !old.isNull();
        oldLocalAppData_ = old;
        qputenv("LOCALAPPDATA", QFile::encodeName(dir_.path() + QStringLiteral("/appdata")));
        ResetGlobals();
    }

    void TearDown() override
    {
        FreeConstLangV();
        core::setLangTextProvider(nullptr);
        ResetGlobals();
        if (hadLocalAppData_)
            qputenv("LOCALAPPDATA", oldLocalAppData_);
        else
            qunsetenv("LOCALAPPDATA");
    }

    QString exeDir() const { return dir_.path() + QLatin1Char('/'); }

    // Writes a file of the program folder as UTF-8 (folders created as needed).
    void writeFile(const QString& relPath, const QByteArray& content) const
    {
        const QString path = exeDir() + relPath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(content), content.size());
    }

    // Inputs of a language object in this folder, without command line, system English, no debug mode.
    TConstLangVInputs inputs() const
    {
        TConstLangVInputs in;
        in.SystemLanguageId = 1033;
        in.ExeDir = exeDir();
        in.IniDir = exeDir();
        in.OptionFileName = QStringLiteral("Option.ini");
        return in;
    }

    // A small, complete set of language files: base file with default 2052, English and Chinese files.
    void writeStandardFiles() const
    {
        writeFile(QStringLiteral("UtilityLanguage.ini"),
                  "[LanguageCollect]\r\nDefaultLanguageID=2052\r\nDefaultLanguageName=Default Chinese\r\n"
                  "[Global]\r\nLang_Word_CN=简体中文\r\nLang_Word_EN=English\r\n_Version=V9\r\n"
                  "[9999]\r\n_MSG_Title_Error=base 9999 error\r\n"
                  "[1033]\r\n_MSG_Title_Error=base 1033 error\r\n");
        writeFile(
            QStringLiteral("UtilityLanguage_1033.ini"),
            "[1033]\r\n_MSG_Title_Message=Message\r\n_MSG_Title_Error=Error\r\n_MSG_Title_Warn=Warning\r\n"
            "_Err_OpenPort=Cannot open\r\n_E_IC=Cannot convert\r\nLang_Word_Space=1 1\r\n"
            "btnT_Fonts=1  Fonts  1\r\nLang_Word_Exclamation=!\r\nLang_Word_Set=Set\r\n"
            "Lang_Velka_00010006_11=Bluetooth switch\r\nLang_Velka_00010007_11=Display language\r\n"
            "Lang_All_00210215_11=Preparing\r\nLang_All_00210216_20=Length %s to %s\r\n"
            "Lang_All_00010002_11=:\r\n_Version=per-language version\r\n");
        writeFile(QStringLiteral("UtilityLanguage_2052.ini"),
                  "[2052]\r\n_MSG_Title_Message=提示\r\n_MSG_Title_Error=错误\r\nLang_Word_Set=设置\r\n");
    }

    QTemporaryDir dir_;
    bool hadLocalAppData_ = false;
    QByteArray oldLocalAppData_;
};

} // namespace langtest
