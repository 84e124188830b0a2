// Model catalogue: the model-name routines, the OEM-to-base lookup and the base-name rule.
#include "printer/mdlConst_PrtName.h"

#include <QLoggingCategory>

#include <mutex>
#include <utility>

// Turns the name constants and the OEM-to-base table into QString answers. The plain routines
// return one constant each, the BaseModelOf_ routines use a table row chosen at compile time, and
// the OemModelName_ routines choose by a variant byte at run time. GetBaseModelName searches the
// table and hands the result to TransformPrtName, which may replace it through an installed hook.
// That hook is shared state behind one mutex; until one is installed, base names come from the
// table alone.
Q_LOGGING_CATEGORY(lcModelCatalogue, "printer.models")

namespace {

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

// Base model of an OEM name, found in the table when the program is compiled.
template <const char* Oem>
QString baseOf()
{
    // constexpr makes the search run in the compiler, and FindOemRow compares texts, not
    // addresses. For QEL261 it gives index 7, whose base model is "qR5C".
    constexpr int row = FindOemRow(Oem);
    // A name without a row gives -1, so the build stops here before the next line could index the
    // table with it.
    static_assert(row >= 0, "every BaseModelOf_ routine has its row in OemToBaseTable");
    return name(OemToBaseTable[row].baseModel);
}

// Variant byte of the OemModelName_ routines.
QString oemVariant(std::uint8_t variant, const char* oemName, const QString& text)
{
    if (variant == 0)
        return name(oemName);
    // The caller's text goes back untouched, and that is an empty string when the argument was
    // left out.
    if (variant == 2)
        return text;
    // Reached by 1 and by 3 to 255. FindBaseModel gives nullptr for a name without a row, so a new
    // caller must pass a name that the table lists.
    return name(FindBaseModel(oemName));
}

// A local static is built on the first call, and the language makes that first call thread-proof.
// Static initialisers in other sources can therefore install a hook before main.
std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

// Gives out a bare reference, so callers must hold hookMutex for as long as they use it.
TransformPrtNameHook& hookSlot()
{
    static TransformPrtNameHook hook;
    return hook;
}

}  // namespace

// Unlike the OemModelName_ routines, a variant of 2 does not return the text here.
QString ModelName_KB_W400(std::uint8_t, const QString&) { return name(model_name::KB_W400); }
QString ModelName_QEL621() { return name(model_name::QEL621); }
QString ModelName_QEL231() { return name(model_name::QEL231); }
QString ModelName_QEL241() { return name(model_name::QEL241); }
QString ModelName_QEL251() { return name(model_name::QEL251); }
QString ModelName_QEL261() { return name(model_name::QEL261); }
QString ModelName_qF4700C() { return name(model_name::qF4700C); }
QString ModelName_QEL271() { return name(model_name::QEL271); }
QString ModelName_QEL281() { return name(model_name::QEL281); }
QString ModelName_QEL291() { return name(model_name::QEL291); }
QString ModelName_Y543() { return name(model_name::Y543); }
QString ModelName_Y520() { return name(model_name::Y520); }
QString ModelName_KF3M() { return name(model_name::KF3M); }
QString ModelName_Nebrin() { return name(model_name::Nebrin); }
QString ModelName_Rusko() { return name(model_name::Rusko); }
QString ModelName_qB3Y() { return name(model_name::qB3Y); }
QString ModelName_qR5K() { return name(model_name::qR5K); }
QString ModelName_qR5Y() { return name(model_name::qR5Y); }
QString ModelName_Pavlin() { return name(model_name::Pavlin); }
QString ModelName_qR5C_Plus() { return name(model_name::qR5C_Plus); }
QString ModelName_QEL_M211() { return name(model_name::QEL_M211); }
QString ModelName_QEL_M221() { return name(model_name::QEL_M221); }
QString ModelName_QEL_M261() { return name(model_name::QEL_M261); }
QString ModelName_QEL_M311() { return name(model_name::QEL_M311); }
QString ModelName_QEL_M321() { return name(model_name::QEL_M321); }
QString ModelName_QEL_M361() { return name(model_name::QEL_M361); }
QString ModelName_QEL_M411() { return name(model_name::QEL_M411); }
QString ModelName_QEL_M421() { return name(model_name::QEL_M421); }
QString ModelName_QEL_M461() { return name(model_name::QEL_M461); }
QString ModelName_QEL_Y611() { return name(model_name::QEL_Y611); }
QString ModelName_QEL_Y661() { return name(model_name::QEL_Y661); }
QString ModelName_VYN_AY57() { return name(model_name::VYN_AY57); }
QString ModelName_Hestor_J() { return name(model_name::Hestor_J); }
QString ModelName_KU5T() { return name(model_name::KU5T); }
QString ModelName_RW57() { return name(model_name::RW57); }
QString ModelName_NU5T() { return name(model_name::NU5T); }
QString ModelName_Hestor() { return name(model_name::Hestor); }
QString ModelName_Z_7300() { return name(model_name::Z_7300); }
QString ModelName_VYN_AY523() { return name(model_name::VYN_AY523); }
QString ModelName_G5q() { return name(model_name::G5q); }
QString ModelName_Fleto() { return name(model_name::Fleto); }
QString ModelName_qG5() { return name(model_name::qG5); }
QString ModelName_G5m() { return name(model_name::G5m); }
QString ModelName_MDR_931() { return name(model_name::MDR_931); }
QString ModelName_Ostel() { return name(model_name::Ostel); }
QString ModelName_Sembra() { return name(model_name::Sembra); }
QString ModelName_Dorva() { return name(model_name::Dorva); }
QString ModelName_TORMEL() { return name(model_name::TORMEL); }
QString ModelName_qF3700L() { return name(model_name::qF3700L); }
QString ModelName_OMBREL_RD3572() { return name(model_name::OMBREL_RD3572); }

// The twin calls the ModelName_ routine and does not name the constant again, so the two cannot
// drift apart.
QString EditionModelName_qR5K() { return ModelName_qR5K(); }
QString EditionModelName_qR5Y() { return ModelName_qR5Y(); }
QString EditionModelName_Z_7300() { return ModelName_Z_7300(); }
QString EditionModelName_qG5() { return ModelName_qG5(); }

// Tagged names have no row in the OEM-to-base table, so GetBaseModelName does not strip the tag;
// its table step leaves them as they are.
QString TaggedModelName_Ostel() { return name(model_name::Tagged_Ostel); }
QString TaggedModelName_qR5L() { return name(model_name::Tagged_qR5L); }
QString TaggedModelName_Dorva() { return name(model_name::Tagged_Dorva); }
QString EditionTaggedModelName_Dorva() { return TaggedModelName_Dorva(); }
QString TaggedModelName_TORMEL() { return name(model_name::Tagged_TORMEL); }
QString TaggedModelName_qF3700L() { return name(model_name::Tagged_qF3700L); }
QString TaggedModelName_OMBREL_RD3572() { return name(model_name::Tagged_OMBREL_RD3572); }

// QEL211, QEL221 and QEL611 have no routine in this group; their base models come from the
// OemModelName_ routines with variant 1.
QString BaseModelOf_QEL621() { return baseOf<model_name::QEL621>(); }
QString BaseModelOf_QEL231() { return baseOf<model_name::QEL231>(); }
QString BaseModelOf_QEL241() { return baseOf<model_name::QEL241>(); }
QString BaseModelOf_QEL251() { return baseOf<model_name::QEL251>(); }
QString BaseModelOf_QEL261() { return baseOf<model_name::QEL261>(); }
// ModelName_qF4700C gives "qF4700C", while this gives "qR5C".
QString BaseModelOf_qF4700C() { return baseOf<model_name::qF4700C>(); }
QString BaseModelOf_QEL271() { return baseOf<model_name::QEL271>(); }
QString BaseModelOf_QEL281() { return baseOf<model_name::QEL281>(); }
QString BaseModelOf_QEL291() { return baseOf<model_name::QEL291>(); }
QString BaseModelOf_QEL_M211() { return baseOf<model_name::QEL_M211>(); }
QString BaseModelOf_QEL_M221() { return baseOf<model_name::QEL_M221>(); }
QString BaseModelOf_QEL_M261() { return baseOf<model_name::QEL_M261>(); }
QString BaseModelOf_QEL_M311() { return baseOf<model_name::QEL_M311>(); }
QString BaseModelOf_QEL_M321() { return baseOf<model_name::QEL_M321>(); }
QString BaseModelOf_QEL_M361() { return baseOf<model_name::QEL_M361>(); }
QString BaseModelOf_QEL_M411() { return baseOf<model_name::QEL_M411>(); }
QString BaseModelOf_QEL_M421() { return baseOf<model_name::QEL_M421>(); }
QString BaseModelOf_QEL_M461() { return baseOf<model_name::QEL_M461>(); }
QString BaseModelOf_QEL_Y611() { return baseOf<model_name::QEL_Y611>(); }
QString BaseModelOf_QEL_Y661() { return baseOf<model_name::QEL_Y661>(); }

// Variant 0 gives "QEL211" and variant 1 gives "qM5C".
QString OemModelName_QEL211(std::uint8_t variant, const QString& text)
{
    return oemVariant(variant, model_name::QEL211, text);
}

QString OemModelName_QEL221(std::uint8_t variant, const QString& text)
{
    return oemVariant(variant, model_name::QEL221, text);
}

QString OemModelName_QEL611(std::uint8_t variant, const QString& text)
{
    return oemVariant(variant, model_name::QEL611, text);
}

void SetTransformPrtNameHook(TransformPrtNameHook hook)
{
    // The mutex is not recursive and the old hook is released while it is held, so a hook's
    // destructor must not call back into these functions.
    std::lock_guard lock(hookMutex());
    hookSlot() = std::move(hook);
}

std::uint8_t TransformPrtName(const QString& name, QString& transformed)
{
    // The hook is copied under the lock and called after it is released. A slow hook then blocks
    // nobody, and one that installs another hook does not deadlock. The copy also keeps the target
    // alive if it is replaced meanwhile. Calls can overlap on several threads, which the hook has
    // to allow for.
    TransformPrtNameHook hook;
    {
        std::lock_guard lock(hookMutex());
        hook = hookSlot();
    }
    // Cleared before the hook reads the name, so both arguments must not be the same QString.
    transformed.clear();
    if (!hook)
        return 0;
    return hook(name, transformed);
}

QString GetBaseModelName(const QString& name, int purpose)
{
    Q_UNUSED(purpose);  // both callers get the same answer
    QString base = name;
    // The comparison is exact: "QEL M211" becomes "qM5C", but "qel m211" stays as it is. The
    // result is not looked up a second time.
    for (const OemBaseRow& row : OemToBaseTable) {
        if (name == QLatin1StringView(row.oemName)) {
            base = QString::fromLatin1(row.baseModel);
            break;
        }
    }
    QString transformed;
    // The hook gets the base model, not the OEM name: for "QEL261" it is asked about "qR5C". With
    // a return of 0, whatever text it left is ignored.
    if (TransformPrtName(base, transformed) != 0 && transformed != base) {
        qCDebug(lcModelCatalogue) << "base name" << base << "transformed to" << transformed;
        base = transformed;
    }
    return base;
}
