// Read/write check boxes of the settings rows: lookups over their fixed list.
#include "mainwindow/rw_flags.h"

namespace
{

constexpr bool namesUnique()
{
    for (int i = 0; i < kRwFlagCount; ++i) {
        if (RwFlagIndex(kRwFlags[std::size_t(i)].name) != i)
            return false;
    }
    return true;
}
static_assert(namesUnique(), "a read/write check box is listed twice");
static_assert(RwFlagIndex("CheckBox6") == -1, "CheckBox6 is written under chkRiband, not listed");

} // namespace

int RwFlagIndex(const QString& name)
{
    const QByteArray latin = name.toLatin1();
    if (QString::fromLatin1(latin) != name)
        return -1; // not a Latin-1 name, so none of the list
    return RwFlagIndex(std::string_view(latin.constData(), std::size_t(latin.size())));
}

bool IsTicked(const RwTicks& ticks, const QString& name)
{
    const int index = RwFlagIndex(name);
    return index >= 0 && ticks.test(std::size_t(index));
}
