// Model catalogue: every printer model name defined once, the OEM-to-base table and the base-name rule.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string_view>

// A model name is compared as a whole, case-sensitive text. Three forms occur and each is a name of its
// own: plain ("qR5C", "QEL M211"), tagged in front (32 upper-case hexadecimal digits, "_", the plain
// name) and tagged behind (the plain name, then 32 upper-case hexadecimal digits in parentheses).
// Identifiers use "_" where the name has a blank or a hyphen.
namespace model_name {

// Models of the maker.
inline constexpr char KB_W400[] = "KB-W400";
inline constexpr char qF4700C[] = "qF4700C";
inline constexpr char Y543[] = "Y543";
inline constexpr char Y520[] = "Y520";
inline constexpr char KF3M[] = "KF3M";
inline constexpr char Nebrin[] = "Nebrin";
inline constexpr char Rusko[] = "Rusko";
inline constexpr char qB3Y[] = "qB3Y";
inline constexpr char qR5K[] = "qR5K";
inline constexpr char qR5Y[] = "qR5Y";
inline constexpr char Pavlin[] = "Pavlin";
inline constexpr char qR5C_Plus[] = "qR5C Plus";
inline constexpr char VYN_AY57[] = "VYN AY57";
inline constexpr char Hestor_J[] = "Hestor-J";
inline constexpr char KU5T[] = "KU5T";
inline constexpr char RW57[] = "RW57";
inline constexpr char NU5T[] = "NU5T";
inline constexpr char Hestor[] = "Hestor";
inline constexpr char Z_7300[] = "Z-7300";
inline constexpr char VYN_AY523[] = "VYN AY523";
inline constexpr char G5q[] = "G5q";
inline constexpr char Fleto[] = "Fleto";
inline constexpr char qG5[] = "qG5";
inline constexpr char G5m[] = "G5m";
inline constexpr char MDR_931[] = "MDR-931";
inline constexpr char Ostel[] = "Ostel";
inline constexpr char Sembra[] = "Sembra";
inline constexpr char Dorva[] = "Dorva";
inline constexpr char TORMEL[] = "TORMEL";
inline constexpr char qF3700L[] = "qF3700L";
inline constexpr char OMBREL_RD3572[] = "OMBREL RD3572";

// Base models that OEM names stand for.
inline constexpr char qM5C[] = "qM5C";
inline constexpr char qM5N[] = "qM5N";
inline constexpr char qW5C[] = "qW5C";
inline constexpr char qW5N[] = "qW5N";
inline constexpr char qR5C[] = "qR5C";
inline constexpr char qR5L[] = "qR5L";
inline constexpr char qR5A[] = "qR5A";
inline constexpr char qR5N[] = "qR5N";
inline constexpr char qH5L[] = "qH5L";
inline constexpr char qH5N[] = "qH5N";

// OEM names of the QEL edition.
inline constexpr char QEL211[] = "QEL211";
inline constexpr char QEL221[] = "QEL221";
inline constexpr char QEL611[] = "QEL611";
inline constexpr char QEL621[] = "QEL621";
inline constexpr char QEL231[] = "QEL231";
inline constexpr char QEL241[] = "QEL241";
inline constexpr char QEL251[] = "QEL251";
inline constexpr char QEL261[] = "QEL261";
inline constexpr char QEL271[] = "QEL271";
inline constexpr char QEL281[] = "QEL281";
inline constexpr char QEL291[] = "QEL291";
inline constexpr char QEL_M211[] = "QEL M211";
inline constexpr char QEL_M221[] = "QEL M221";
inline constexpr char QEL_M261[] = "QEL M261";
inline constexpr char QEL_M311[] = "QEL M311";
inline constexpr char QEL_M321[] = "QEL M321";
inline constexpr char QEL_M361[] = "QEL M361";
inline constexpr char QEL_M411[] = "QEL M411";
inline constexpr char QEL_M421[] = "QEL M421";
inline constexpr char QEL_M461[] = "QEL M461";
inline constexpr char QEL_Y611[] = "QEL Y611";
inline constexpr char QEL_Y661[] = "QEL Y661";

// Tagged forms.
inline constexpr char Tagged_Ostel[] = "3C5E0A7B19D24F6E8A0C2B4D6F8E1A3C_Ostel";
inline constexpr char Tagged_qR5L[] = "7E2B5D8F0A1C4E6B9D3F5A7C0E2B4D6F_qR5L";
inline constexpr char Tagged_Dorva[] = "B4F1C7E2A9D05B38E6C1F4A7D2B90E5C_Dorva";
inline constexpr char Tagged_TORMEL[] = "E9A3D6B0F2C85E17A4D9B3F6C0E28A5D_TORMEL";
inline constexpr char Tagged_qF3700L[] = "qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B)";
inline constexpr char Tagged_OMBREL_RD3572[] = "OMBREL RD3572(D0E7A4C1B8F52E9D6A3C0F7B4E1D8A5C)";

}  // namespace model_name

// One row of the OEM-to-base table.
struct OemBaseRow {
    const char* oemName;    // the name as the OEM edition lists it (one row maps a maker's model instead)
    const char* baseModel;  // the maker's model that every model test and feature check uses
};

// OEM-to-base table. Order matters: GetBaseModelName compares the name with oemName row by row and the
// first equal row wins. Row 9 maps the maker's own "qF4700C" and is tested at its place in the order.
inline constexpr OemBaseRow OemToBaseTable[] = {
    {.oemName = model_name::QEL211, .baseModel = model_name::qM5C},
    {.oemName = model_name::QEL221, .baseModel = model_name::qM5C},
    {.oemName = model_name::QEL611, .baseModel = model_name::qH5L},
    {.oemName = model_name::QEL621, .baseModel = model_name::qH5N},
    {.oemName = model_name::QEL231, .baseModel = model_name::qM5N},
    {.oemName = model_name::QEL241, .baseModel = model_name::qW5C},
    {.oemName = model_name::QEL251, .baseModel = model_name::qW5N},
    {.oemName = model_name::QEL261, .baseModel = model_name::qR5C},
    {.oemName = model_name::qF4700C, .baseModel = model_name::qR5C},
    {.oemName = model_name::QEL271, .baseModel = model_name::qR5L},
    {.oemName = model_name::QEL281, .baseModel = model_name::qR5A},
    {.oemName = model_name::QEL291, .baseModel = model_name::qR5N},
    {.oemName = model_name::QEL_M211, .baseModel = model_name::qM5C},
    {.oemName = model_name::QEL_M221, .baseModel = model_name::qM5C},
    {.oemName = model_name::QEL_M261, .baseModel = model_name::qM5N},
    {.oemName = model_name::QEL_M311, .baseModel = model_name::qW5C},
    {.oemName = model_name::QEL_M321, .baseModel = model_name::qW5C},
    {.oemName = model_name::QEL_M361, .baseModel = model_name::qW5N},
    {.oemName = model_name::QEL_M411, .baseModel = model_name::qR5C},
    {.oemName = model_name::QEL_M421, .baseModel = model_name::qR5C},
    {.oemName = model_name::QEL_M461, .baseModel = model_name::qR5L},
    {.oemName = model_name::QEL_Y611, .baseModel = model_name::qH5L},
    {.oemName = model_name::QEL_Y661, .baseModel = model_name::qH5N},
};

// Model-name routines: each returns one fixed name. The feature groups use the ModelName_ routines, the
// edition lists their EditionModelName_ twins; a twin returns the same text.
QString ModelName_KB_W400(std::uint8_t variant = 0, const QString& text = QString());  // both ignored
QString ModelName_QEL621();
QString ModelName_QEL231();
QString ModelName_QEL241();
QString ModelName_QEL251();
QString ModelName_QEL261();
QString ModelName_qF4700C();
QString ModelName_QEL271();
QString ModelName_QEL281();
QString ModelName_QEL291();
QString ModelName_Y543();
QString ModelName_Y520();
QString ModelName_KF3M();
QString ModelName_Nebrin();
QString ModelName_Rusko();
QString ModelName_qB3Y();
QString ModelName_qR5K();
QString ModelName_qR5Y();
QString ModelName_Pavlin();
QString ModelName_qR5C_Plus();
QString ModelName_QEL_M211();
QString ModelName_QEL_M221();
QString ModelName_QEL_M261();
QString ModelName_QEL_M311();
QString ModelName_QEL_M321();
QString ModelName_QEL_M361();
QString ModelName_QEL_M411();
QString ModelName_QEL_M421();
QString ModelName_QEL_M461();
QString ModelName_QEL_Y611();
QString ModelName_QEL_Y661();
QString ModelName_VYN_AY57();
QString ModelName_Hestor_J();
QString ModelName_KU5T();
QString ModelName_RW57();
QString ModelName_NU5T();
QString ModelName_Hestor();
QString ModelName_Z_7300();
QString ModelName_VYN_AY523();
QString ModelName_G5q();
QString ModelName_Fleto();
QString ModelName_qG5();
QString ModelName_G5m();
QString ModelName_MDR_931();
QString ModelName_Ostel();
QString ModelName_Sembra();
QString ModelName_Dorva();
QString ModelName_TORMEL();
QString ModelName_qF3700L();
QString ModelName_OMBREL_RD3572();

QString EditionModelName_qR5K();
QString EditionModelName_qR5Y();
QString EditionModelName_Z_7300();
QString EditionModelName_qG5();

QString TaggedModelName_Ostel();
QString TaggedModelName_qR5L();
QString TaggedModelName_Dorva();
QString EditionTaggedModelName_Dorva();
QString TaggedModelName_TORMEL();
QString TaggedModelName_qF3700L();
QString TaggedModelName_OMBREL_RD3572();

// Base model of one OEM-to-base row (rows 4 to 23).
QString BaseModelOf_QEL621();
QString BaseModelOf_QEL231();
QString BaseModelOf_QEL241();
QString BaseModelOf_QEL251();
QString BaseModelOf_QEL261();
QString BaseModelOf_qF4700C();
QString BaseModelOf_QEL271();
QString BaseModelOf_QEL281();
QString BaseModelOf_QEL291();
QString BaseModelOf_QEL_M211();
QString BaseModelOf_QEL_M221();
QString BaseModelOf_QEL_M261();
QString BaseModelOf_QEL_M311();
QString BaseModelOf_QEL_M321();
QString BaseModelOf_QEL_M361();
QString BaseModelOf_QEL_M411();
QString BaseModelOf_QEL_M421();
QString BaseModelOf_QEL_M461();
QString BaseModelOf_QEL_Y611();
QString BaseModelOf_QEL_Y661();

// Rows 1 to 3 by a variant byte: 0 gives the OEM name, 2 gives `text`, every other value the base model.
// The edition lists ask with 0, GetBaseModelName with 1.
QString OemModelName_QEL211(std::uint8_t variant, const QString& text = QString());
QString OemModelName_QEL221(std::uint8_t variant, const QString& text = QString());
QString OemModelName_QEL611(std::uint8_t variant, const QString& text = QString());

// The command library's printer-name transformation. Returns the library's ok byte (0 when the library
// or its entry is missing) and sets `transformed`. Installed by the command-library binding.
using TransformPrtNameHook = std::function<std::uint8_t(const QString& name, QString& transformed)>;

// Installs the transformation; an empty hook stands for a missing library (ok = 0, name unchanged).
void SetTransformPrtNameHook(TransformPrtNameHook hook);

// Calls the installed transformation, or reports ok = 0 and an empty text when none is installed.
std::uint8_t TransformPrtName(const QString& name, QString& transformed);

// Purpose values of GetBaseModelName; they do not change the result.
inline constexpr int BaseNameForSelectedModel = 1;  // the main window asks for the selected model
inline constexpr int BaseNameForComboEntry = 2;     // the main window asks for a model combo entry

// Base name of a display name: the first OEM-to-base row with an equal OEM name gives its base model,
// otherwise the name itself; then the command library's transformation replaces it when it reports ok
// and answers a different text (an empty answer included).
QString GetBaseModelName(const QString& name, int purpose);

// Index of the first OEM-to-base row whose OEM name equals `oemName`, or -1.
constexpr int FindOemRow(std::string_view oemName)
{
    for (int i = 0; i < int(std::size(OemToBaseTable)); ++i) {
        if (oemName == OemToBaseTable[i].oemName)
            return i;
    }
    return -1;
}

// The base model of the first OEM-to-base row whose OEM name equals `oemName`, or nullptr.
constexpr const char* FindBaseModel(std::string_view oemName)
{
    const int row = FindOemRow(oemName);
    return row < 0 ? nullptr : OemToBaseTable[row].baseModel;
}
