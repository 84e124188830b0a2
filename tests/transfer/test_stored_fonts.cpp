// Tests of the fonts stored on the printer: list parsing with storages, delete commands and replies, font file names, and the test label's bytes.
#include "bytes_assert.h"
#include "stored_test_helpers.h"

#include "printer/mdlConst_Ftn.h"
#include "transfer/stored_fonts.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using transfer_test::sameBytes;

using transfer_test::context;
using transfer_test::kPrefix;
using transfer_test::reply;

// One row as "<storage>|<name>|<printer name>", with "!" at the end when it cannot be deleted.
QStringList rows(const FontListResult& r)
{
    QStringList out;
    for (const StoredFontEntry& e : r.entries) {
        // The three names go into one arg() call, which fills the places in a single pass. A "%"
        // in a font name is therefore not taken for another place marker.
        out << QStringLiteral("%1|%2|%3%4")
                   .arg(e.storage == FontStorage::First ? 1 : 2)
                   .arg(e.displayName, e.printerName, e.actionable() ? QString() : QStringLiteral("!"));
    }
    return out;
}

// ---- The list ----

struct FontListCase {
    // More than a label: a text that starts with "cut off" also makes the test pass the reply as
    // one that was cut.
    const char* what;
    int generation;
    bool debugMode;
    QByteArray bytes;
    QStringList rows;
};

// V10 takes two characters off each piece, the storage letter and whatever separator follows, and
// builds the printer name anew with R_ or E_. So R:ARIAL.TTF becomes R_ARIAL.TTF. V20 looks at the
// first letter only and keeps the piece as both names.
TEST(StoredFontList, ReadsStorageAndNameByGeneration)
{
    // A reply of one NUL byte is a valid empty list, unlike a reply of no bytes. It is written as
    // QByteArray(1, '\0') because a string literal would end at the NUL and give an empty array.
    const FontListCase cases[] = {
        {"V10", 2, false, "R_ARIAL.TTF,E_SONG.TTF", {"1|ARIAL.TTF|R_ARIAL.TTF", "2|SONG.TTF|E_SONG.TTF"}},
        {"V10 other separator after the storage letter", 2, false, "R:ARIAL.TTF", {"1|ARIAL.TTF|R_ARIAL.TTF"}},
        {"V20 keeps the whole piece", 1, false, "RARIAL.TTF,EMY.TTF", {"1|RARIAL.TTF|RARIAL.TTF", "2|EMY.TTF|EMY.TTF"}},
        {"V20 lower-case r is the second storage", 1, false, "rfont.ttf", {"2|rfont.ttf|rfont.ttf"}},
        {"V10 trailing comma: a row with an empty name", 2, false, "R_A.TTF,", {"1|A.TTF|R_A.TTF", "2||E_!"}},
        {"V10 piece of two characters: empty name", 2, false, "R_", {"1||R_!"}},
        {"V10 forbidden name listed, flagged", 2, false, "E_a\"b.ttf,R_x;y.ttf",
         {"2|a\"b.ttf|E_a\"b.ttf!", "1|x;y.ttf|R_x;y.ttf!"}},
        {"empty list", 2, false, QByteArray(1, '\0'), {}},
        {"debug mode adds the second-storage row", 2, true, "R_A.TTF", {"1|A.TTF|R_A.TTF", "2|SIMSUN.TTF|E_SIMSUN.TTF"}},
        {"debug mode on V20", 1, true, QByteArray(1, '\0'), {"2|SIMSUN.TTF|SIMSUN.TTF"}},
        {"cut off: partial last font dropped", 2, false, "R_ARIAL.TTF,E_SO", {"1|ARIAL.TTF|R_ARIAL.TTF"}},
    };
    for (const FontListCase& c : cases) {
        StoredFilesContext ctx = context(c.generation);
        ctx.debugMode = c.debugMode;
        // The flag passed to reply() marks the last piece as unfinished. For R_ARIAL.TTF,E_SO this
        // drops E_SO, which would otherwise be listed as a font named SO.
        const bool cutOff = QByteArray(c.what).startsWith("cut off");
        const FontListResult r = ParseFontList(reply(c.bytes, cutOff), ctx);
        ASSERT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(rows(r), c.rows) << c.what;
    }
}

TEST(StoredFontList, FailedReadsAreNotEmptyLists)
{
    EXPECT_EQ(ParseFontList(reply(""), context(2)).error, ListReadError::NoReply);
    // The length of 5 is given because the constructor would otherwise stop at the NUL and see
    // only R_A, a valid font. A NUL between other bytes makes the whole reply garbage.
    EXPECT_EQ(ParseFontList(reply(QByteArray("R_A\0B", 5)), context(2)).error, ListReadError::Garbage);
    // No comma arrived before the cut, so not one name is known to be complete and the read fails
    // instead of giving an empty list.
    EXPECT_EQ(ParseFontList(reply("R_ARIAL.T", true), context(2)).error, ListReadError::Truncated);
    // The extra row of debug mode is added to a list that was read, even an empty one. On a failed
    // read it would make the failure look like a list with one font.
    StoredFilesContext debug = context(2);
    debug.debugMode = true;
    EXPECT_TRUE(ParseFontList(reply(""), debug).entries.isEmpty()) << "no debug row on a failed read";
}

TEST(StoredFontList, PlanReadsOnceOrTwiceAndDrainsFirst)
{
    const ListReadPlan plain = FontListPlan(context(2, "qM5C"));
    EXPECT_TRUE(sameBytes(plain.command, kPrefix + "getval \"fonts\"\r\n"));
    // Bytes left over from an earlier exchange are read away before the command goes out, so they
    // cannot be taken for the start of the font list.
    EXPECT_TRUE(plain.drainFirst);
    EXPECT_TRUE(plain.rewriteOnWriteFailure);
    EXPECT_EQ(plain.reads, 1);
    EXPECT_EQ(plain.perReadMax, 128);
    // The number of reads depends on the model: this one takes two where the qM5C above takes one.
    EXPECT_EQ(FontListPlan(context(2, "qR355 Plus")).reads, 2);
}

// ---- Deleting ----

TEST(StoredFontDelete, CommandNamesThePrefixedFont)
{
    // R_ARIAL.TTF,E_SONG.TTF on V10: deleting the first sends R_ARIAL.TTF.
    const FontListResult r = ParseFontList(reply("R_ARIAL.TTF,E_SONG.TTF"), context(2));
    ASSERT_EQ(r.entries.size(), 2);
    EXPECT_TRUE(sameBytes(BuildFontDeleteCommand(r.entries[0]), kPrefix + "do \"delete\" \"fonts\" \"R_ARIAL.TTF\"\r\n"));
    EXPECT_TRUE(sameBytes(BuildFontDeleteCommand(r.entries[1]), kPrefix + "do \"delete\" \"fonts\" \"E_SONG.TTF\"\r\n"));
    // On V20 the leading R is part of the name itself, so the command repeats the piece as it came
    // and adds no prefix.
    const FontListResult v20 = ParseFontList(reply("RARIAL.TTF"), context(1));
    EXPECT_TRUE(sameBytes(BuildFontDeleteCommand(v20.entries[0]), kPrefix + "do \"delete\" \"fonts\" \"RARIAL.TTF\"\r\n"));
    const FontListResult bad = ParseFontList(reply("R_a,b"), context(2));  // "a" and "b": b has no prefix
    EXPECT_EQ(rows(bad), (QStringList{"1|a|R_a", "2||E_!"}));
    // An entry that cannot be deleted gives an empty command. A caller has to check for that
    // before it writes to the port.
    EXPECT_TRUE(BuildFontDeleteCommand(bad.entries[1]).isEmpty());
}

// Only the text up to the first blank or control character counts, and it must be exactly OK. "OK
// more" passes because the word ends at the space; "OKAY" is a longer word, and " OK" starts with
// a blank, so its first word is empty.
TEST(StoredFontDelete, ReplyMeansSuccessOnlyWhenItReadsOK)
{
    struct Case {
        QByteArray reply;
        bool accepted;
    };
    const Case cases[] = {
        {"OK", true},          {"OK\r\n", true},   {QByteArray("OK\0", 3), true}, {"OK more", true},
        {"OKAY", false},       {"NO", false},      {"O", false},                  {"", false},
        {" OK", false},        {"ok", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontDeleteAccepted(c.reply), c.accepted) << c.reply.toHex(' ').toStdString();
    EXPECT_EQ(ReplyTextOf("OK\x01rest"), QStringLiteral("OK"));
    // The byte E9 alone becomes one accented letter, so a reply is decoded one byte per character
    // and not as UTF-8. The text ends before the space.
    EXPECT_EQ(ReplyTextOf("\xE9t\xE9 x"), QStringLiteral("\u00E9t\u00E9"));
}

// ---- Font file names of a download ----

TEST(StoredFontFiles, PrinterSideNameTakesThePrefixOnV10)
{
    // The second argument chooses the storage: true gives R_ and false gives E_. The prefix is
    // added for generation 2 only; generations 1 and 0 keep the bare file name.
    const FontFileNamesResult first = FontFileNames(QStringLiteral("/home/u/fonts/ARIAL.TTF"), true, 2);
    EXPECT_EQ(first.fileName, QStringLiteral("ARIAL.TTF"));
    EXPECT_EQ(first.printerName, QStringLiteral("R_ARIAL.TTF"));
    EXPECT_EQ(first.printerNameAnsi, QByteArray("R_ARIAL.TTF"));
    EXPECT_EQ(first.fullPath, QStringLiteral("/home/u/fonts/ARIAL.TTF"));
    EXPECT_EQ(FontFileNames(QStringLiteral("/f/a.ttf"), false, 2).printerName, QStringLiteral("E_a.ttf"));
    EXPECT_EQ(FontFileNames(QStringLiteral("/f/a.ttf"), true, 1).printerName, QStringLiteral("a.ttf"));
    EXPECT_EQ(FontFileNames(QStringLiteral("/f/a.ttf"), false, 0).printerName, QStringLiteral("a.ttf"));
}

// ---- The test label ----

StoredFontEntry font(FontStorage storage, const char* name, int generation = 2)
{
    StoredFontEntry e;
    e.kind = StoredKind::Font;
    e.storage = storage;
    e.displayName = QLatin1String(name);
    e.printerName = FontPrinterName(e.displayName, storage, generation);
    // The check runs on the finished printer name, so that name must be set first. It gives the
    // entry the same kind of fault a listed font would have, which the refusal tests below depend
    // on.
    e.fault = CheckStoredName(e.printerName);
    return e;
}

struct LabelCase {
    const char* what;
    // Decides how the font is named in the label, and whether the printer language below is heeded
    // at all.
    const char* model;
    QSet<QString> features;
    FontStorage storage;
    FontCharSet charSet;
    // The language the printer reports. It leads to a TSC label only for "tsc" together with a
    // model such as qR5Y; on a qM5C the same word still gives ZPL.
    QString ppl;
    QString text;
    QByteArray expected;
};

TEST(FontTestLabel, BuildsTheLabelLineByLine)
{
    const QString txt1 = QLatin1String(FTNNo_DownloadFonts_0_PrtTestTxt1);
    const QString txt2 = QLatin1String(FTNNo_DownloadFonts_0_PrtTestTxt2);
    const QString abc = QStringLiteral("ABC");
    // The character set changes just the ^CI line: 14 for double byte, 28 for UTF-8 and also for a
    // caption that is not listed. The font line has three forms: R_ARIAL.TTF by default,
    // R:R_ARIAL.TTF with the first feature and R:ARIAL.TTF with the second. The models qR5K and
    // FD41 use the last form without any feature.
    const LabelCase cases[] = {
        {"second storage, default font line, UTF-8", "qM5C", {}, FontStorage::Second, FontCharSet::Utf8, {}, abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,E_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"double byte", "qM5C", {}, FontStorage::First, FontCharSet::DoubleByte, {}, abc,
         "^XA\r\n^CI14\r\n^A@N,50,50,R_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"caption not listed", "qM5C", {}, FontStorage::First, FontCharSet::NotListed, {}, abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,R_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"feature 1: drive and prefix", "qM5C", {txt1}, FontStorage::First, FontCharSet::Utf8, {}, abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,R:R_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"feature 2: drive only", "qM5C", {txt2}, FontStorage::Second, FontCharSet::Utf8, {}, abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,E:ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"feature 1 wins over 2", "qM5C", {txt1, txt2}, FontStorage::Second, FontCharSet::Utf8, {}, abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,E:E_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"qR5K: drive only", "qR5K", {}, FontStorage::First, FontCharSet::Utf8, {}, abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,R:ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"FD41: drive only", "FD41", {}, FontStorage::Second, FontCharSet::Utf8, {}, abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,E:ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"UTF-8 bytes of the text", "qM5C", {}, FontStorage::Second, FontCharSet::Utf8, {}, QStringLiteral("\u00E9\u4E2D"),
         "^XA\r\n^CI28\r\n^A@N,50,50,E_ARIAL.TTF\r\n^FO100,100\r\n^FD\xC3\xA9\xE4\xB8\xAD^FS\r\n^XZ\r\n"},
        {"tsc on a KeyOnly model", "qR5Y", {}, FontStorage::First, FontCharSet::Utf8, QStringLiteral("tsc"), abc,
         "SIZE 100mm,80mm\r\nCLS\r\nTEXT 10,10,\"R_ARIAL.TTF\",0,1,1,\"ABC\"\r\nPRINT 1,1\r\n"},
        {"tsc word on another model: ZPL", "qM5C", {}, FontStorage::First, FontCharSet::Utf8, QStringLiteral("tsc"), abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,R_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
        {"KeyOnly model speaking zpl", "MV580", {}, FontStorage::First, FontCharSet::Utf8, QStringLiteral("zpl"), abc,
         "^XA\r\n^CI28\r\n^A@N,50,50,R_ARIAL.TTF\r\n^FO100,100\r\n^FDABC^FS\r\n^XZ\r\n"},
    };
    for (const LabelCase& c : cases) {
        FontTestLabelRequest req;
        req.font = font(c.storage, "ARIAL.TTF");
        req.text = c.text;
        req.charSet = c.charSet;
        req.printerPpl = c.ppl;
        const FontTestLabel label = BuildFontTestLabel(req, context(2, c.model, c.features));
        ASSERT_TRUE(label.ok()) << c.what;
        // Compared as bytes because the encoding is part of the result: the two characters U+00E9
        // and U+4E2D become the five bytes C3 A9 E4 B8 AD.
        EXPECT_TRUE(sameBytes(label.bytes, c.expected)) << c.what;
    }
}

TEST(FontTestLabel, RefusesWhatWouldBreakTheLabel)
{
    // One request is changed step by step, so each check inherits the fields set before it. Moving
    // a block can change which fault is reported.
    FontTestLabelRequest req;
    req.font = font(FontStorage::Second, "ARIAL.TTF");
    req.charSet = FontCharSet::NotListed;

    // With a caption that is not listed, the text is encoded in a code page, which has no place
    // for this character. The label is refused, so no substitute character gets printed.
    req.text = QStringLiteral("smile \U0001F600");
    EXPECT_EQ(BuildFontTestLabel(req, context(2)).fault, FontLabelFault::TextNotInCodePage);
    req.charSet = FontCharSet::Utf8;
    EXPECT_TRUE(BuildFontTestLabel(req, context(2)).ok()) << "UTF-8 holds every character";

    // The limit is inclusive: a text of exactly FontTestTextMaxChars characters passes, and one
    // more is too long.
    req.text = QString(FontTestTextMaxChars, QLatin1Char('x'));
    EXPECT_TRUE(BuildFontTestLabel(req, context(2)).ok());
    req.text += QLatin1Char('x');
    EXPECT_EQ(BuildFontTestLabel(req, context(2)).fault, FontLabelFault::TextTooLong);

    req.printerPpl = QStringLiteral("tsc");
    // In a TSC label the text stands between double quotes on a line of its own, so a quote or a
    // line break in it would end the argument or the command early.
    for (const QString& t : {QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines")}) {
        req.text = t;
        // The model has to be one that heeds "tsc". With the default model the label would be ZPL,
        // which has no quotes to break.
        const FontTestLabel label = BuildFontTestLabel(req, context(2, "qR5Y"));
        EXPECT_EQ(label.fault, FontLabelFault::TextBreaksQuotes);
        EXPECT_TRUE(label.bytes.isEmpty());
    }

    // Language and text go back to harmless values so that the font name is the only thing left to
    // refuse.
    req.printerPpl.clear();
    req.text = QStringLiteral("ABC");
    req.font = font(FontStorage::Second, "a\"b.ttf");
    EXPECT_EQ(BuildFontTestLabel(req, context(2)).fault, FontLabelFault::FontName);
    // A reported name that would start a command of its own in the label.
    for (const char* name : {"X^XZ~JR.ttf", "a~b.ttf"}) {
        req.font = font(FontStorage::Second, name);
        EXPECT_EQ(BuildFontTestLabel(req, context(2)).fault, FontLabelFault::FontName) << name;
    }
    req.font = font(FontStorage::Second, "a\"b.ttf");
    // Nothing is sent for a refused label, and no port is touched.
    FontLabelFault fault = FontLabelFault::None;
    EXPECT_EQ(PrintFontTestLabel(req, context(2), &fault), FontTestError::Refused);
    EXPECT_EQ(fault, FontLabelFault::FontName);
}

TEST(FontTestLabel, CharacterSetComesFromTheCaption)
{
    OptionList list;
    list.add(QStringLiteral("0"), QStringLiteral("Double-byte"));
    list.add(QStringLiteral("1"), QStringLiteral("UTF-8"));
    // The caption is looked up in the list, and the value found is compared with the third
    // argument, the value that means double byte. "Double-byte" has value 0 and matches; "UTF-8"
    // has value 1 and does not. The lookup is exact, so "utf-8" is not found.
    EXPECT_EQ(FontCharSetOf(QStringLiteral("Double-byte"), list, QStringLiteral("0")), FontCharSet::DoubleByte);
    EXPECT_EQ(FontCharSetOf(QStringLiteral("UTF-8"), list, QStringLiteral("0")), FontCharSet::Utf8);
    EXPECT_EQ(FontCharSetOf(QString(), list, QStringLiteral("0")), FontCharSet::NotListed);
    EXPECT_EQ(FontCharSetOf(QStringLiteral("utf-8"), list, QStringLiteral("0")), FontCharSet::NotListed);
}

}  // namespace
